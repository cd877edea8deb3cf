/*
 * Describes the workstation as text: the operating system from QSysInfo, the host name and the
 * primary screen's size. Each call reads the system afresh and keeps no state.
 */
#include "data/HostInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

namespace HostInfo {

namespace {

// Major and minor number of a version text such as "6.1.0-18-amd64".
QString majorMinor(const QString& version)
{
    // "6.1.0-18-amd64" gives the parts "6" and "1"; digits are read until the first non-digit, so
    // the result is "6.1". A missing part counts as 0.
    const QStringList parts = version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    int minor = 0;
    for (const QChar ch : parts.value(1)) {
        if (!ch.isDigit())
            break;
        minor = minor * 10 + ch.digitValue();
    }
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

} // namespace

QString osVersionText()
{
    const QString version = QSysInfo::kernelVersion();
    QString name = QSysInfo::kernelType();
    // Kernel version "10.0.19045" gives "Windows NT 10.0 (Build 19045)".
    if (name == QLatin1String("winnt"))
        return QStringLiteral("Windows NT %1 (Build %2)")
            .arg(majorMinor(version), version.section(QLatin1Char('.'), 2, 2));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + QLatin1Char(' ') + majorMinor(version);
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

QString screenText()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the default QSize reports -1 for both sides.
    const QSize size = screen ? screen->size() : QSize();
    return QString::number(size.width()) + QChar(0x0445) + QString::number(size.height());
}

} // namespace HostInfo
