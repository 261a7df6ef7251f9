#pragma once

#include <memory>

class TFrmAbout;
class TFrmAddRec;
class TFrmCreateZone;
class TFrmMain;

// One main window and its own dialogs, created in this order: main window, create-zone dialog, add-record dialog,
// About window. The main window is created first, so its worker runs before the dialogs exist. The dialogs belong
// to the main window and go with it. The program has one of these per open main window (WindowSet).
class AppWindows {
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    TFrmMain& frmMain() const { return *m_frmMain; }
    TFrmCreateZone& frmCreateZone() const { return *m_frmCreateZone; }
    TFrmAddRec& frmAddRec() const { return *m_frmAddRec; }
    TFrmAbout& frmAbout() const { return *m_frmAbout; }

private:
    std::unique_ptr<TFrmMain> m_frmMain;
    TFrmCreateZone* m_frmCreateZone = nullptr;
    TFrmAddRec* m_frmAddRec = nullptr;
    TFrmAbout* m_frmAbout = nullptr;
};
