#pragma once

#include <QObject>

#include <memory>
#include <vector>

class AppWindows;
class TFrmMain;

// The program's main windows, one per server the user works with, each with its own connection, worker, log and
// dialogs: File > New Window opens another beside the one it was asked in. A window that closes stops its worker
// and goes; the others stay. The program ends when the last one has closed (the application's rule for its last
// window); the set stops every worker left before the windows go.
class WindowSet : public QObject {
    Q_OBJECT

public:
    WindowSet();
    ~WindowSet() override;
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // A new main window with its dialogs and its running worker, not shown yet.
    TFrmMain& open();
    // The windows open now, oldest first.
    std::vector<TFrmMain*> windows() const;
    // Asks every worker to stop and waits for each.
    void stopWorkers();

private:
    void openBeside(TFrmMain& from);
    void closed(TFrmMain& window);

    std::vector<std::unique_ptr<AppWindows>> m_windows;
};
