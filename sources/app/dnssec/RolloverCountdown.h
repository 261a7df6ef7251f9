#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// The wait of a rollover step (a TTL to pass), counted down: started once for a number of seconds, it tells the
// seconds left and signals each second and once more when it is over. Tests shorten every wait by a scale factor;
// the user always waits the full time.
class RolloverCountdown : public QObject {
    Q_OBJECT

public:
    explicit RolloverCountdown(QObject* parent = nullptr);

    void start(qint64 seconds);
    void stop();
    bool started() const { return m_started; }
    bool over() const { return m_started && m_deadline.hasExpired(); }
    qint64 seconds() const { return m_seconds; }
    // The seconds left as the user counts them, rounded up.
    qint64 secondsLeft() const;

    // "1:02:03", "2:03", "0:05"
    static QString format(qint64 seconds);
    // Only for tests: every wait lasts scale times its length (1 for the user).
    static void setScaleForTests(double scale);

signals:
    void ticked();

private:
    void tick();

    static double s_scale;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    qint64 m_seconds = 0;
    bool m_started = false;
};
