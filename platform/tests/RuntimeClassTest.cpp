#include "platform/loader/Loader.h"
#include "platform/runtime/RuntimeClass.h"
#include "testsupport/HResultChecks.h"

#include <memory>

// Shapes: an abstract base known only by its record, two creatable kinds, one of them in a
// namespace with its base named from outside.
class TestShape : public CObject {
    DECLARE_DYNAMIC(TestShape)
    virtual int Corners() const = 0;
};
IMPLEMENT_DYNAMIC(TestShape, CObject)

class TestSquare : public TestShape {
    DECLARE_DYNCREATE(TestSquare)
    int Corners() const override { return 4; }

protected:
    TestSquare() = default;  // creatable from the record all the same
};
IMPLEMENT_DYNCREATE(TestSquare, TestShape)

namespace shapes {
class TestCircle : public ::TestShape {
    DECLARE_DYNCREATE(TestCircle)
    int Corners() const override { return 0; }
};
IMPLEMENT_DYNCREATE(TestCircle, ::TestShape)
}  // namespace shapes

// Abstract although declared creatable: its record creates nothing.
class TestAbstractCreatable : public CObject {
    DECLARE_DYNCREATE(TestAbstractCreatable)
    virtual void Pure() = 0;
};
IMPLEMENT_DYNCREATE(TestAbstractCreatable, CObject)

// The program's own class of a name that the test library registers too.
class CWrenTwinShape : public TestShape {
    DECLARE_DYNCREATE(CWrenTwinShape)
    int Corners() const override { return 3; }
};
IMPLEMENT_DYNCREATE(CWrenTwinShape, TestShape)

namespace {

TEST(RuntimeClass, CreatesObjectsByName)
{
    for (const char* name : {"TestSquare", "TestCircle"}) {
        CRuntimeClass* record = CRuntimeClass::FromName(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_STREQ(record->m_lpszClassName, name);
        std::unique_ptr<CObject> object(record->CreateObject());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), record);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(TestShape)));
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
    }
    std::unique_ptr<CObject> square(CRuntimeClass::CreateObject(L"TestSquare"));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(static_cast<TestShape*>(square.get())->Corners(), 4);
    EXPECT_EQ(RUNTIME_CLASS(TestSquare)->m_nObjectSize, static_cast<int>(sizeof(TestSquare)));
}

TEST(RuntimeClass, AbstractOrNotCreatableClassesGiveNull)
{
    ASSERT_NE(CRuntimeClass::FromName("TestShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("TestShape")->CreateObject(), nullptr);
    ASSERT_NE(CRuntimeClass::FromName(L"TestAbstractCreatable"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(L"TestAbstractCreatable")->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CObject")->CreateObject(), nullptr);
}

TEST(RuntimeClass, KindFollowsTheBaseChainOnly)
{
    std::unique_ptr<CObject> circle(CRuntimeClass::CreateObject("TestCircle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->IsKindOf(RUNTIME_CLASS(TestSquare)));
    EXPECT_FALSE(circle->IsKindOf(nullptr));
    EXPECT_TRUE(RUNTIME_CLASS(shapes::TestCircle)->IsDerivedFrom(RUNTIME_CLASS(TestShape)));
    EXPECT_FALSE(RUNTIME_CLASS(TestShape)->IsDerivedFrom(RUNTIME_CLASS(shapes::TestCircle)));
    EXPECT_EQ(RUNTIME_CLASS(shapes::TestCircle)->GetBaseClass(), RUNTIME_CLASS(TestShape));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);
}

TEST(RuntimeClass, UnknownNamesGiveNull)
{
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("testsquare"), nullptr);  // names compare exactly
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
}

TEST(RuntimeClass, FindsClassesOfLibrariesLoadedLater)
{
    ASSERT_NE(LoadLibrary(L"" WREN_TEST_LIBRARY_DIR "/WrenTestLib.dll"), nullptr);
    CRuntimeClass* record = CRuntimeClass::FromName("CWrenTestShape");
    ASSERT_NE(record, nullptr);
    std::unique_ptr<CObject> shape(record->CreateObject());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(shape->IsKindOf(RUNTIME_CLASS(TestShape)));
}

TEST(RuntimeClass, TwinNamesResolveToTheRecordOfTheAskingModule)
{
    HMODULE library = LoadLibrary(L"" WREN_TEST_LIBRARY_DIR "/WrenTestLib.dll");
    ASSERT_NE(library, nullptr);
    const auto libraryCode = reinterpret_cast<const void*>(GetProcAddress(library, "WrenTestLibAdd"));
    ASSERT_NE(libraryCode, nullptr);
    CRuntimeClass* own = RUNTIME_CLASS(CWrenTwinShape);

    // The program registered first: FromName gives its record, and so does a look-up near the
    // program's own data or near nothing.
    EXPECT_EQ(CRuntimeClass::FromName("CWrenTwinShape"), own);
    EXPECT_EQ(CRuntimeClass::FromNameNear("CWrenTwinShape", own), own);
    EXPECT_EQ(CRuntimeClass::FromNameNear("CWrenTwinShape", nullptr), own);

    // Near the library's code: the library's own record, whose objects are not the program's kind.
    CRuntimeClass* libraries = CRuntimeClass::FromNameNear("CWrenTwinShape", libraryCode);
    ASSERT_NE(libraries, nullptr);
    EXPECT_NE(libraries, own);
    std::unique_ptr<CObject> shape(libraries->CreateObject());
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->IsKindOf(RUNTIME_CLASS(TestShape)));

    // A name only one module registers is found near any address.
    EXPECT_EQ(CRuntimeClass::FromNameNear("TestSquare", libraryCode), RUNTIME_CLASS(TestSquare));
    EXPECT_EQ(CRuntimeClass::FromNameNear("NoSuchClass", libraryCode), nullptr);
}

}  // namespace
