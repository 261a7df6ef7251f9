#pragma once

#include <QObject>

// Lets only digits through when they are typed into an edit box; editing keys and shortcuts work as usual.
// Pasted or programmatic text is not filtered, so whoever reads the box still has to convert it with care.
class DigitsOnlyFilter : public QObject {
    Q_OBJECT

public:
    explicit DigitsOnlyFilter(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
