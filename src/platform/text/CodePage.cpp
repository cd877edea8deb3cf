#include "platform/text/CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage {

namespace {
constexpr const char* kName = "windows-1251";
}

QString decode1251(const QByteArray& bytes)
{
    QStringDecoder decoder(kName);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

QByteArray encode1251(const QString& text)
{
    QStringEncoder encoder(kName);
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

int charCode1251(QChar ch)
{
    const QByteArray bytes = encode1251(QString(ch));
    return bytes.size() == 1 ? static_cast<unsigned char>(bytes.at(0)) : '?';
}

QChar charFrom1251(unsigned char code)
{
    const QString text = decode1251(QByteArray(1, static_cast<char>(code)));
    return text.isEmpty() ? QChar() : text.at(0);
}

bool readFile1251(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = decode1251(file.readAll());
    return true;
}

bool writeFile1251(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encode1251(text));
    return file.commit();
}

} // namespace CodePage
