#pragma once
// DtmPostProcessorBase: base of the screen post-processors. A post-processor adjusts a page after
// its items were read: the page creates it from the class registered under the name the screen's
// configuration gives (PostProcessorRegistry), sets results and uiBase, calls Execute once and
// deletes it at once. Neither field is owned; the base never sets them itself.
//
// Derived classes are dynamically creatable under their own class name:
//   class OverviewPostProcessor : public DtmLib::DtmPostProcessorBase {
//       DECLARE_DYNCREATE(OverviewPostProcessor)
//   public:
//       void Execute() override;
//   };
//   IMPLEMENT_DYNCREATE(OverviewPostProcessor, DtmLib::DtmPostProcessorBase)
//
// User-interface thread only.

#include "platform/runtime/RuntimeClass.h"

namespace DtmLib {

class DtmUIBase;
class ItemValueResultCollection;

class DtmPostProcessorBase : public CObject {
    // The record lets the page check that a registered class is a post-processor before it
    // uses it as one; it cannot create an object.
    DECLARE_DYNAMIC(DtmPostProcessorBase)

public:
    DtmPostProcessorBase() = default;
    ~DtmPostProcessorBase() override = default;
    DtmPostProcessorBase(const DtmPostProcessorBase&) = delete;
    DtmPostProcessorBase& operator=(const DtmPostProcessorBase&) = delete;

    virtual void Execute() = 0;

    ItemValueResultCollection* results = nullptr;
    DtmUIBase* uiBase = nullptr;
};

}  // namespace DtmLib
