#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// Modal dialog that collects the name of a new zone and the IPv4 address of its name server. One instance serves
// the whole run and keeps its texts between openings; it creates nothing itself.
class TFrmCreateZone : public QDialog {
    Q_OBJECT

public:
    explicit TFrmCreateZone(QWidget* parent = nullptr);

    // The texts exactly as they stand (not trimmed); meaningful after the dialog closed with OK.
    QString zoneName() const;
    QString ipText() const;

    // Key filters: true when the typed character may enter the edit.
    static bool edtZoneKeyPress(QChar key);
    static bool edtIPKeyPress(QChar key);

    // Controls, under the names that are also their object names.
    QLabel* lblZone = nullptr;
    QLabel* lblIP = nullptr;
    QLineEdit* edtZone = nullptr;
    QLineEdit* edtIP = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void btnOkClick();
    bool zoneNameIsValid() const;
    bool ipTextIsValid() const;
    void showCheckError(const QString& text);
    bool discardsKeyPress(const QLineEdit* edit, const QKeyEvent* event) const;
    void centreOnScreen();
};
