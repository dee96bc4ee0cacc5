// DtmUIBase: the configured item actions, screen pre-write actions, edit formats and screen
// post-processors. Functions are bound anew at every use; once the page closes none is called.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPostProcessorBase.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/util/util.h"

#include "platform/mfc/Afxwin.h"
#include "platform/text/Utf8.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace DtmLib {

// Runs the functions that the configuration attaches to data items and screens: after an item is
// edited, read or written, before a write, when a control gets its edit format, and on the results
// of a read. The three post actions share one walk and differ only in the member pointer and log
// texts they pass to it. Pre-write actions also return a verdict, which decides whether an item
// stays in the collection to be written. Action lists are copied before they are walked, and
// _ClosingWindow is read between steps because the functions called receive the page itself.
struct DtmUIBase::ActionTexts {
    // Selects which action list of the definition is walked, so one loop serves all three post
    // actions.
    ConfigurationElementList* (DataItemDefinition::*list)() const;
    // Ends in a separator because the item name is appended to it; the other two texts are logged
    // as they stand.
    const char* noDefinition;
    const char* noModule;
    const char* noFunction;
};

// Sets no MFC module state of its own: the calling Apply method has done so, and that state holds
// until the caller returns.
void DtmUIBase::ApplyItemActions(const std::wstring& itemName, const ActionTexts& texts)
{
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(itemName) : nullptr;
    if (definition == nullptr) {
        DTM_LOG_ERROR(texts.noDefinition + RewriteNarrowString(itemName));
        return;
    }
    // An item without actions is an ordinary case, so a null or empty list ends here without a log
    // entry.
    ConfigurationElementList* actions = (definition->*texts.list)();
    if (actions == nullptr || actions->empty()) return;
    // Copies the pointers, not the definitions. The loop's iterators then do not depend on the
    // configured list while actions run, but the definitions must outlive the loop.
    const std::list<ConfigurationElementDefinition*> entries(actions->begin(), actions->end());
    for (ConfigurationElementDefinition* entry : entries) {
        ModuleDefinition* module =
            entry != nullptr ? _ConfigurationHelper->GetModuleDefinition(entry->GetName()) : nullptr;
        // A missing module ends the whole walk, so later entries do not run. A missing function
        // below is only logged and the next entry still gets its turn.
        if (module == nullptr) {
            DTM_LOG_ERROR(texts.noModule);
            return;
        }
        const auto action = GetConfiguredFunction<ItemActionFunction>(PageText(_AppPath), module->GetModule());
        // The flag is read after the lookup, right before the call. When the page is closing, a
        // function that was found is skipped too and the same text is logged.
        if (action != nullptr && !_ClosingWindow) {
            action(_GenericDtmPtr, this);
        } else {
            DTM_LOG_ERROR(texts.noFunction);
        }
    }
}

void DtmUIBase::ApplyPostEditAction(std::wstring itemName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyPostEditAction");
    static const ActionTexts texts{&DataItemDefinition::GetPostEditActions,
                                   "DtmUIBase::ApplyPostEditAction DataItemDefinition null for an item : ",
                                   " DtmUIBase::ApplyPostEditAction : Module Definition null",
                                   "DtmUIBase::ApplyPostEditAction : postAction Function not found "};
    ApplyItemActions(itemName, texts);
}

void DtmUIBase::ApplyPostReadAction(std::wstring itemName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyPostReadAction");
    static const ActionTexts texts{&DataItemDefinition::GetPostReadActions,
                                   "DtmUIBase::ApplyPostReadAction DataItemDefinition null for an item : ",
                                   " DtmUIBase::ApplyPostReadAction : Module Definition null",
                                   "DtmUIBase::ApplyPostReadAction : postAction Function not found "};
    ApplyItemActions(itemName, texts);
}

void DtmUIBase::ApplyPostWriteAction(std::wstring itemName)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyPostWriteAction");
    static const ActionTexts texts{&DataItemDefinition::GetPostWriteActions,
                                   "DtmUIBase::ApplyPostWriteAction DataItemDefinition null for an item : ",
                                   " DtmUIBase::ApplyPostWriteAction : Module Definition null",
                                   "DtmUIBase::ApplyPostWriteAction : postProcessor Function not found "};
    ApplyItemActions(itemName, texts);
}

// Returns the verdict of the last action that ran, or 1 when none ran. Each call overwrites the
// result, so two actions returning 0 and then 1 give 1. The caller drops the item only on 0.
int DtmUIBase::ApplyPreWriteAction(std::wstring itemName, ItemValueCollection& values)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyPreWriteAction");
    int result = 1;
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(itemName) : nullptr;
    if (definition == nullptr) {
        DTM_LOG_ERROR(L"DtmUIBase::ApplyPreWriteAction DataItemDefinition null for an item : " + itemName);
        return 1;
    }
    ConfigurationElementList* actions = definition->GetPreWriteActions();
    if (actions == nullptr) return result;
    const std::list<ConfigurationElementDefinition*> entries(actions->begin(), actions->end());
    for (ConfigurationElementDefinition* entry : entries) {
        ModuleDefinition* module =
            entry != nullptr ? _ConfigurationHelper->GetModuleDefinition(entry->GetName()) : nullptr;
        if (module == nullptr) {
            DTM_LOG_ERROR(" DtmUIBase::ApplyPreWriteAction : Module Definition null");
            // Keeps the verdict reached so far: if the first action returned 0 and the second
            // entry has no module, the result is 0.
            return result;
        }
        const auto action = GetConfiguredFunction<PreWriteActionFunction>(PageText(_AppPath), module->GetModule());
        if (action != nullptr && !_ClosingWindow) {
            result = action(_GenericDtmPtr, this, &values);
        } else {
            DTM_LOG_ERROR("DtmUIBase::ApplyPreWriteAction : preAction Function not found ");
        }
    }
    return result;
}

void DtmUIBase::ApplyItemPreWriteActions(ItemValueCollection& values)
{
    // The walk covers the values as they stood at its start; the actions may change the collection.
    std::list<std::wstring> names;
    for (const ItemValue& value : values) names.push_back(value.name);
    // Removal waits until every name has had its turn. With items A and B, where A is refused, the
    // actions of B still find A among the values unless an action took it out.
    std::list<std::wstring> refused;
    for (const std::wstring& name : names) {
        // Only 0 refuses an item; any other result, a negative one included, keeps it.
        if (ApplyPreWriteAction(name, values) == 0) refused.push_back(name);
    }
    for (const std::wstring& name : refused) values.Remove(name);
}

// Works on the collection as a whole and returns no verdict: the actions get its address and
// change it in place.
void DtmUIBase::ApplyScreenPreWriteActions(ItemValueCollection& values)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyScreenPreWriteActions");
    if (values.empty()) {
        DTM_LOG_DEBUG("DtmUIBase::ApplyScreenPreWriteActions : itemsToWrite Null");
        return;
    }
    if (_ScreenDefinition == nullptr) {
        DTM_LOG_ERROR("DtmUIBase::ApplyScreenPreWriteActions : ScreenDefinition Null");
        return;
    }
    ConfigurationElementList* actions = _ScreenDefinition->GetScreenPreWriteActions();
    if (actions == nullptr) return;
    const std::list<ConfigurationElementDefinition*> entries(actions->begin(), actions->end());
    for (ConfigurationElementDefinition* entry : entries) {
        if (_ClosingWindow) return;
        auto* definition = DefinitionCast<ScreenPreWriteActionDefinition>(entry);
        // An entry that yields no definition skips the lookup and ends in the log branch, and the
        // walk goes on.
        const auto action = definition != nullptr ? GetConfiguredFunction<ScreenPreWriteActionFunction>(
                                                        PageText(_AppPath), definition->GetModule())
                                                  : nullptr;
        if (action != nullptr && !_ClosingWindow) {
            action(&values, _GenericDtmPtr, this);
        } else {
            DTM_LOG_ERROR("DtmUIBase::ApplyScreenPreWriteActions : preWriteAction Function not found ");
        }
    }
}

// A configured formatter function takes precedence over the fixed format. If that function is not
// found there is no fallback to the fixed one: the format stays empty and the control is left as
// it was.
void DtmUIBase::ApplyEditFormat(DataItemDefinition* definition, CComPtr<IDTMDataControl> control)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyEditFormat");
    if (definition == nullptr || !control) return;
    std::wstring format;
    if (!definition->GetEditFormatter().empty()) {
        const auto formatter =
            GetConfiguredFunction<EditFormatterFunction>(PageText(_AppPath), definition->GetEditFormatter());
        if (formatter != nullptr) format = formatter(&_LastValues);
    } else {
        format = definition->GetEditFormat();
    }
    if (format.empty()) return;
    // Controls without the formatter interface are passed over. The temporary CComBSTR lives until
    // the call returns, so the control must not keep the bare pointer.
    if (auto formatter = QueryControl<IDTMControlFormatter>(control.p))
        formatter->put_EditFormat(CComBSTR(format.c_str()));
}

namespace {

// Runs one post-processor; one that throws is logged and the next one runs, so that the read's
// values still reach the controls.
template <class Body>
void RunPostProcessor(const std::wstring& name, Body body)
{
    // _com_error does not derive from std::exception, so it needs a handler of its own to get its
    // status into the log.
    try {
        body();
    } catch (const _com_error& error) {
        // The cast makes the signed status print as its usual hex form: -2147467259 becomes
        // 0x80004005.
        DTM_LOG_ERROR(L"DtmUIBase::ApplyPostProcessors : " + name + L" failed, hr = " +
                      wren::utf8::ToWide(HexStatus(static_cast<std::uint32_t>(error.Error()))));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(L"DtmUIBase::ApplyPostProcessors : " + name + L" failed: " + wren::utf8::ToWide(error.what()));
    } catch (...) {
        DTM_LOG_ERROR(L"DtmUIBase::ApplyPostProcessors : " + name + L" failed");
    }
}

}  // namespace

void DtmUIBase::ApplyPostProcessors(ItemValueResultCollection& results)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ApplyPostProcessors");
    if (results.empty()) {
        DTM_LOG_ERROR("DtmUIBase::ApplyPostProcessors : valueResultCollection Null");
        return;
    }
    if (_ScreenDefinition == nullptr) {
        DTM_LOG_ERROR("DtmUIBase::ApplyPostProcessors : ScreenDefinition Null");
        return;
    }
    ConfigurationElementList* entries = _ScreenDefinition->GetScreenPostProcessors();
    if (entries == nullptr) return;
    const std::list<ConfigurationElementDefinition*> list(entries->begin(), entries->end());
    for (ConfigurationElementDefinition* element : list) {
        if (_ClosingWindow) return;
        auto* entry = DefinitionCast<ScreenPostprocessorDefinition>(element);
        if (entry == nullptr) {
            DTM_LOG_ERROR("DtmUIBase::ApplyPostProcessors : screenPostProcessor Null");
            continue;
        }
        const std::wstring feature = entry->GetIncludeIf();
        // An entry without a feature name is unconditional and goes straight to the
        // post-processor.
        if (!feature.empty()) {
            const FeatureAnswer answer = EvaluateFeature(feature);
            if (answer == FeatureAnswer::NoFeature) {
                DTM_LOG_ERROR(L"DtmUIBase::ApplyPostProcessors : featureDef is NULL for item = " + feature);
                continue;
            }
            if (answer == FeatureAnswer::NoFunction) {
                DTM_LOG_ERROR("DtmUIBase::ApplyPostProcessors: postProcessor Function not found ");
                continue;
            }
            if (answer == FeatureAnswer::NotMet) continue;
        }
        // Evaluating the feature ran a configured function that was given this page, so the flag
        // is read once more.
        if (_ClosingWindow) return;
        // An entry with a module names an exported function; one without names a registered class.
        if (!entry->GetModule().empty()) {
            // When the function is not found, control falls through to the class lookup below,
            // which uses the entry's name.
            if (const auto function =
                    GetConfiguredFunction<PostProcessorFunction>(PageText(_AppPath), entry->GetModule())) {
                RunPostProcessor(entry->GetName(), [&] { function(&results, this); });
                continue;
            }
        }
        CRuntimeClass* postProcessorClass = _DtmGui != nullptr ? _DtmGui->FindPostProcessor(entry->GetName()) : nullptr;
        if (postProcessorClass == nullptr) continue;
        // MFC returns null here when the class is not dynamically creatable or memory runs out.
        CObject* made = postProcessorClass->CreateObject();
        if (made == nullptr) continue;
        // The kind must be checked before the static_cast below, which checks nothing at run time.
        // Deleting through CObject works because its destructor is virtual.
        if (!made->IsKindOf(RUNTIME_CLASS(DtmPostProcessorBase))) {
            delete made;
            continue;
        }
        // Owned here, so that a post-processor that throws is deleted as well.
        std::unique_ptr<DtmPostProcessorBase> postProcessor(static_cast<DtmPostProcessorBase*>(made));
        // Both fields must be set before Execute. They borrow the caller's collection and this
        // page, which outlive the object: it is deleted at the end of this iteration.
        postProcessor->results = &results;
        postProcessor->uiBase = this;
        RunPostProcessor(entry->GetName(), [&] { postProcessor->Execute(); });
    }
}

}  // namespace DtmLib
