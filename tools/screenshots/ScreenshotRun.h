#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class AppWindows;

// Drives the windows for documentation pictures: connects to a server on the loopback address, opens a zone and
// a record, saves PNG pictures of the windows and quits. Only for scripts/screenshots.sh: not part of the program.
class ScreenshotRun : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString outputDir;
        QString port;
        QString apiKey;
        QString zone;        // empty: the first zone listed
        QString recordType;  // the first record of this type is opened
    };

    ScreenshotRun(AppWindows& windows, Settings settings, QObject* parent = nullptr);
    void start();

private:
    enum class Step { Connecting, OpeningZone, OpeningRecord, Settling, OpeningOutOfService, Done };

    void poll();
    void openZone();
    void openRecord();
    void saveAll();
    bool save(QWidget& window, const QString& fileName);
    bool saveImportPreview();
    bool saveNameHint();
    void openRecordOutOfService();
    bool saveResized(QWidget& window, const QSize& size, const QString& fileName);
    void finish(int exitCode, const QString& message);

    AppWindows& m_windows;
    Settings m_settings;
    QTimer m_timer;
    Step m_step = Step::Connecting;
    int m_pollsLeft = 600;  // 60 seconds in steps of 100 ms
    int m_settlePolls = 5;
};
