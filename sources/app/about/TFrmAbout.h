#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: the program's name, its version, the platform it was made for and two web links.
class TFrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    // Controls, under the names that are also their object names.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    QLabel* createLinkLabel(const QString& objectName, const QString& link);
    void Label4Click(const QLabel* label);
};
