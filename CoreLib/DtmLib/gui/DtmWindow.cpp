/*
 * Stores the application path and passes Close to readWrite, doing nothing while that is null.
 */
#include "DtmLib/gui/DtmWindow.h"

#include "DtmLib/gui/DtmGui.h"

namespace DtmLib {

CDtmWindow::~CDtmWindow() = default;

void CDtmWindow::SetAppPath(std::wstring path) { appPath = std::move(path); }

void CDtmWindow::Close()
{
    if (readWrite != nullptr) readWrite->Close();
}

}  // namespace DtmLib
