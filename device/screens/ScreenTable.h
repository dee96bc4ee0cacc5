#pragma once
// The screen table: each screen name of the configuration (a screen's `type`, a method wizard, a
// wizard page) with the run-time class name of the class to create and its dialog template. The
// screen factory (GetDtmRuntimeClass) binds the rows to this library's classes.

#include <vector>

namespace Wren {

// What a row creates.
enum class ScreenKind { Container, Base, Wizard, DeviceScreen, Screen, MethodPage };

struct ScreenRow {
    const wchar_t* screenName;
    const char* className;
    int dialogTemplateId;  // -1: none
    ScreenKind kind;
};

// The table as written, in entry order (one name is entered twice).
const std::vector<ScreenRow>& ScreenTable();

// The dialog template of the framework's AbortDueToDeviceConnectionFailure page.
inline constexpr int kConnectionFailureTemplate = 9794;
// Its label, which holds the page's text.
inline constexpr int kConnectionFailureMessageControl = 8082;

}  // namespace Wren
