// GLib headers first: Qt's keyword macros would break them.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "HandMadeWorkbook.h"

#include <QFile>

namespace HandMadeWorkbook {

namespace {

// Packs the low 16 bits of value little-endian, low byte first: 0x0809 gives the bytes 09 08.
QByteArray u16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

// Writes the low half, then the high half, so the four bytes run little-endian.
QByteArray u32(quint32 value)
{
    return u16(int(value & 0xFFFF)) + u16(int(value >> 16));
}

// Gives a 20-byte BOF record: a 4-byte header and 16 bytes of data, namely version 0x0600, the
// substream kind and 12 zero bytes. stream() passes 0x0005 for the globals and 0x0010 for the
// worksheet.
QByteArray bof(int kind)
{
    return record(0x0809, u16(0x0600) + u16(kind) + QByteArray(12, '\0'));
}

} // namespace

// The header is the id, then the data length, each two bytes, so an empty record such as EOF is
// four bytes long.
QByteArray record(quint16 id, const QByteArray& data)
{
    return u16(id) + u16(int(data.size())) + data;
}

QByteArray stream(const QByteArray& cells, const QByteArray& globals)
{
    const QString name = QStringLiteral("Аркуш");
    // The sheet name is written as two bytes per character; the 0x01 flag after the character
    // count marks it uncompressed.
    QByteArray nameBytes;
    for (QChar c : name)
        nameBytes += u16(c.unicode());
    const auto boundSheet = [&](quint32 offset) {
        return record(0x0085, u32(offset) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                                  char(name.size()) + char(0x01) + nameBytes);
    };
    const QByteArray eof = record(0x000A, QByteArray());
    // The sheet's BOF offset is the sum of the byte sizes of everything before it. A placeholder
    // BOUNDSHEET with offset 0 measures the same as the real one. With no globals the sum is 20 +
    // 22 + 4 = 46.
    const qsizetype sheetAt =
        bof(0x0005).size() + globals.size() + boundSheet(0).size() + eof.size();
    return bof(0x0005) + globals + boundSheet(quint32(sheetAt)) + eof + bof(0x0010) + cells + eof;
}

bool write(const QString& path, const QByteArray& stream)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!file) {
        if (error)
            g_error_free(error);
        return false;
    }
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    GsfOutput* book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool written = gsf_output_write(book, size_t(stream.size()),
                                          reinterpret_cast<const guint8*>(stream.constData()));
    // The child stream is closed before its container so its data reaches the compound file. The
    // file is closed only if closing the container left it open.
    bool closed = gsf_output_close(book) && gsf_output_close(GSF_OUTPUT(ole));
    if (!gsf_output_is_closed(file))
        closed = gsf_output_close(file) && closed;
    g_object_unref(book);
    g_object_unref(ole);
    g_object_unref(file);
    return written && closed;
}

QByteArray read(const QString& path)
{
    gsf_init();
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!file) {
        if (error)
            g_error_free(error);
        return {};
    }
    GsfInfile* ole = gsf_infile_msole_new(file, &error);
    g_object_unref(file);
    if (!ole) {
        if (error)
            g_error_free(error);
        return {};
    }
    // Falls back to BIFF5's stream name.
    GsfInput* book = gsf_infile_child_by_name(ole, "Workbook");
    if (!book)
        book = gsf_infile_child_by_name(ole, "Book");
    QByteArray bytes;
    if (book) {
        bytes.resize(qsizetype(gsf_input_size(book)));
        // A failed read gives the same empty result as a missing stream.
        if (!gsf_input_read(book, size_t(bytes.size()), reinterpret_cast<guint8*>(bytes.data())))
            bytes.clear();
        g_object_unref(book);
    }
    g_object_unref(ole);
    return bytes;
}

} // namespace HandMadeWorkbook
