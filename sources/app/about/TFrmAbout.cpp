/*
 * Builds a small dialog of fixed size in code and makes two of its labels act as web links. The
 * constructor sets up the window, creates the controls and only then fixes the size, since the
 * height comes from the finished layout. A QLabel has no click signal, so the dialog installs
 * itself as event filter on both link labels; a left-button release there goes from eventFilter to
 * Label4Click, which launches the label's text.
 */
#include "app/about/TFrmAbout.h"

#include "VarnelVersion.h"
#include "dialogs/WindowLook.h"
#include "platform/LinkLauncher.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ClientWidth = 394;

}  // namespace

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent, WindowLook::dialogFlags()) {
    WindowLook::setUpDialog(*this, u"FrmAbout"_s, u"About..."_s);
    createControls();
    setFixedSize(ClientWidth, sizeHint().height());
}

void TFrmAbout::createControls() {
    Label1 = new QLabel(u"Varnel Client"_s, this);
    Label1->setObjectName(u"Label1"_s);
    QFont titleFont = font();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    // The macro has to expand to a plain string literal, because it is joined to the text before
    // it at compile time.
    Label2 = new QLabel(QStringLiteral("Version " VARNEL_VERSION), this);
    Label2->setObjectName(u"Label2"_s);
    // The platform the program was first made for.
    Label3 = new QLabel(u"for Windows 2003"_s, this);
    Label3->setObjectName(u"Label3"_s);

    Label4 = createLinkLabel(u"Label4"_s, u"https://www.varnel.example/"_s);
    Label5 = createLinkLabel(u"Label5"_s, u"https://dns.varnel.example/"_s);

    btnOK = new QPushButton(u"&OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* versionLine = new QHBoxLayout;
    versionLine->addWidget(Label2);
    versionLine->addSpacing(8);
    versionLine->addWidget(Label3);
    versionLine->addStretch();
    auto* linkLine = new QHBoxLayout;
    linkLine->addWidget(Label4);
    linkLine->addSpacing(16);
    linkLine->addWidget(Label5);
    linkLine->addStretch();
    auto* buttonLine = new QHBoxLayout;
    buttonLine->addStretch();
    buttonLine->addWidget(btnOK);
    buttonLine->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(Label1);
    column->addLayout(versionLine);
    column->addSpacing(12);
    column->addLayout(linkLine);
    column->addSpacing(12);
    column->addLayout(buttonLine);
}

// The text shown is also what gets launched, so the link passed in must be complete; a shortened
// caption would be opened as it stands.
QLabel* TFrmAbout::createLinkLabel(const QString& objectName, const QString& link) {
    auto* label = new QLabel(link, this);
    label->setObjectName(objectName);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    label->setFont(linkFont);
    QPalette linkPalette = label->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(linkPalette);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

// Other buttons, other events and other objects go on to QDialog. Returning true ends the handling
// of a left release on a link, so the label itself does not get it.
bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label4 || watched == Label5)) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Label4Click(static_cast<QLabel*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// One handler for both links: each opens the text it shows.
void TFrmAbout::Label4Click(const QLabel* label) {
    platform::LinkLauncher::LaunchLink(label->text());
}
