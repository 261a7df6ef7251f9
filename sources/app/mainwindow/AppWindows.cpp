/*
 * Builds a main window and its three dialogs as its children, then hands it their pointers, since
 * the dialogs need the window as parent first.
 */
#include "app/mainwindow/AppWindows.h"

#include "app/about/TFrmAbout.h"
#include "app/mainwindow/TFrmMain.h"
#include "dialogs/TFrmAddRec.h"
#include "dialogs/TFrmCreateZone.h"

AppWindows::AppWindows()
    : m_frmMain(std::make_unique<TFrmMain>()),
      m_frmCreateZone(new TFrmCreateZone(m_frmMain.get())),
      m_frmAddRec(new TFrmAddRec(m_frmMain.get())),
      m_frmAbout(new TFrmAbout(m_frmMain.get())) {
    m_frmMain->attachDialogs(m_frmCreateZone, m_frmAddRec, m_frmAbout);
}

AppWindows::~AppWindows() = default;
