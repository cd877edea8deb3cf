/*
 * Splash form that runs the start checks and keeps the start-up log. The constructor builds the
 * controls, becomes the instance About() returns and installs itself as the StartProgress
 * receiver; the destructor undoes both. The first FormShow calls FormActivate, which checks the
 * SQLite driver and the start folder, writes the log header, loads the picture and unpacks the
 * report archive. Later, each LogTableOpen call reports a step on the label, the gauge and the
 * log, until CloseLog writes the closing line.
 */
#include "shell/FAbout.h"

#include "data/HostInfo.h"
#include "platform/text/CodePage.h"
#include "platform/text/WorkstationLocale.h"
#include "platform/ui/Dialogs.h"
#include "shell/ReportArchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace {

// A function-local static, so About() returns nullptr until a splash is built; the constructor
// sets it and the destructor clears it.
TAbout*& instance()
{
    static TAbout* about = nullptr;
    return about;
}

const QString kAdvice =
    QStringLiteral("Пропоную Вам скорегувати найменування папок або перенести робочу папку "
                   "в іншу папку !");

// The gauge's maximum; LogTableOpen stops at it, so more than 80 steps leave the gauge full.
constexpr int kGaugeSteps = 80;
constexpr int kMaxPathLength = 100;

} // namespace

TAbout* About()
{
    return instance();
}

TAbout::TAbout(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    buildControls();
    instance() = this;
    StartProgress::install(this);
}

TAbout::~TAbout()
{
    // The log is left without its closing line when the start did not finish.
    StartProgress::install(nullptr);
    instance() = nullptr;
}

void TAbout::buildControls()
{
    setFixedSize(361, 333);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Panel1->setPalette(palette);

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    LabelLoad = new QLabel;
    LabelLoad->setObjectName(QStringLiteral("LabelLoad"));
    LabelLoad->setFont(QFont(QStringLiteral("Arial"), 8));
    GreedLoad = new QProgressBar;
    GreedLoad->setObjectName(QStringLiteral("GreedLoad"));
    GreedLoad->setRange(0, kGaugeSteps);
    GreedLoad->setValue(0);
    GreedLoad->setTextVisible(false);
    GreedLoad->setFixedHeight(5);

    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(Image1, 1);
    inner->addWidget(LabelLoad);
    inner->addWidget(GreedLoad);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
}

// m_activated makes the activation run on the first show only; later shows do nothing.
void TAbout::FormShow()
{
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

// Each failed check sets StopStart, yet the later steps still run. The engine check comes before
// openLog because the log header records its version number. m_logOpen is cleared first, so a log
// that fails to open leaves LogTableOpen writing to the label only.
void TAbout::FormActivate()
{
    m_logOpen = false;
    StopStart = false;
    VersionText = QStringLiteral("2.0.4.3");
    LabelLoad->clear();
    m_startFolder = QDir::currentPath();

    const int engineVersion = checkDatabaseEngine();
    checkStartFolder();
    openLog(engineVersion);
    loadPicture();
    ReportArchive::unpackIfNeeded(QDir(m_startFolder).filePath(QStringLiteral("Reports")));
}

// The embedded engine must be there; its version number goes to the log.
int TAbout::checkDatabaseEngine()
{
    // Returns the version number of the linked SQLite library. When the driver is missing it
    // returns 0, and the header records 0.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return sqlite3_libversion_number();
    Dialogs::current().messageDlg(engineMissingText(), MsgType::Error, mbOK);
    StopStart = true;
    return 0;
}

// The two checks run independently, so a folder that fails both shows two messages.
void TAbout::checkStartFolder()
{
    if (pathTooLong(m_startFolder)) {
        Dialogs::current().messageDlg(longPathText(), MsgType::Warning, mbOK);
        StopStart = true;
    }
    if (pathHasBadLetters(m_startFolder)) {
        Dialogs::current().messageDlg(badLettersText(), MsgType::Warning, mbOK);
        StopStart = true;
    }
}

bool TAbout::pathTooLong(const QString& folder)
{
    // More than 100 characters fails; exactly 100 passes.
    return folder.length() > kMaxPathLength;
}

bool TAbout::pathHasBadLetters(const QString& folder)
{
    // The folder is lower-cased first, so both cases of the checked letters are caught; an
    // apostrophe anywhere also fails.
    const QString lower = folder.toLower();
    return lower.contains(QChar(0x0456)) || lower.contains(QChar(0x0457)) ||
           lower.contains(QLatin1Char('\''));
}

QString TAbout::engineMissingText()
{
    return QStringLiteral("Увага, модуль BDE не установлено, без якого\n"
                          "програма не буде працювати !\n"
                          "Зверніться до розробника ") +
           QCoreApplication::organizationName();
}

QString TAbout::longPathText()
{
    return QStringLiteral("Увага, довжина шляху до робочої папки більш ніж 100 символів\n") +
           kAdvice;
}

QString TAbout::badLettersText()
{
    return QStringLiteral("Увага, найменування папки(ів) має недопустимі символі\n") + kAdvice;
}

QString TAbout::logFileName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("vorn.log"));
}

// Appends the header of this run; a log that cannot be opened leaves the start without one.
void TAbout::openLog(int engineVersion)
{
    m_log.setFileName(logFileName(m_startFolder));
    // Append mode keeps the entries of earlier runs.
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const WorkstationLocale& locale = WorkstationLocale::current();
    const QString now =
        QDateTime::currentDateTime().toString(locale.shortDateFormat + QLatin1String(" hh:mm:ss"));
    writeLogLine(QLatin1Char('!') + QCoreApplication::applicationName() + QLatin1Char(' ') +
                 VersionText);
    writeLogLine(now);
    // From here on, LogTableOpen and CloseLog write to the log too.
    m_logOpen = true;
    writeLogLine(HostInfo::osVersionText());
    writeLogLine(QStringLiteral("Экран ") + HostInfo::screenText());
    writeLogLine(QStringLiteral("Компьютер ") + HostInfo::computerName());
    writeLogLine(QStringLiteral("BDE ") + QString::number(engineVersion));
    writeLogLine(QStringLiteral("Путь ") + m_startFolder);
    writeLogLine(QStringLiteral(" "));
}

void TAbout::writeLogLine(const QString& line)
{
    // Each line is encoded with CRLF and flushed at once, so the lines written so far are on disk
    // even if the start stops.
    m_log.write(CodePage::encode1251(line + QLatin1String("\r\n")));
    m_log.flush();
}

void TAbout::loadPicture()
{
    const QString picture = QDir(m_startFolder).filePath(QStringLiteral("Vorn2lt.jpg"));
    if (QFileInfo::exists(picture))
        Image1->setPixmap(QPixmap(picture, "JPG"));
}

void TAbout::LogTableOpen(const QString& name)
{
    // Example: "dbo.Agreement" logs "Agreement" and shows "Открытие таблицы Agreement". A name
    // containing a space is shown as given.
    const QString bare = name.startsWith(QLatin1String("dbo.")) ? name.mid(4) : name;
    if (m_logOpen)
        writeLogLine(bare);
    LabelLoad->setText(
        bare.contains(QLatin1Char(' ')) ? bare : QStringLiteral("Открытие таблицы ") + bare);
    // Moves the gauge one step per call, capped at its maximum.
    GreedLoad->setValue(qMin(GreedLoad->value() + 1, GreedLoad->maximum()));
    // The message loop is not running yet during the start.
    LabelLoad->repaint();
}

void TAbout::CloseLog()
{
    // Without an open log this does nothing, so a second call does nothing either.
    if (!m_logOpen)
        return;
    writeLogLine(QStringLiteral(" "));
    m_log.close();
    m_logOpen = false;
}
