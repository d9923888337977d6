#include "picture_file.h"

#include "replacement_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace tamrin {

namespace {

// A NUL would cut the message short; show it as the symbol for NUL.
QString Printable(QString fileName) {
    return fileName.replace(QChar(u'\0'), QChar(u'\u2400'));
}

// Why fileName names no file of the current directory, or nothing when it does one.
QString WhyNoFileHere(const QString& fileName) {
    if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.contains(QChar(u'\0')))
        return QStringLiteral("A file name cannot hold \"/\", \"\\\" or NUL.");
    // It has no UTF-8 form: the system would be given U+FFFD, the name of another file.
    if (!fileName.isValidUtf16())
        return QStringLiteral("A file name cannot hold an unpaired UTF-16 surrogate.");
    return {};
}

// The file's bytes, in an array sized for them at once: grown as the writer goes, it would be
// copied over and over.
QString EncodeInto(const PixelBuffer& picture, QByteArray& bytes) {
    constexpr qsizetype kHeadersSize = 14 + 40;
    const qsizetype rowSize = (qsizetype(picture.Width()) * 3 + 3) & ~qsizetype(3);
    bytes.clear();
    bytes.reserve(kHeadersSize + rowSize * picture.Height());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return WriteBmp(picture, buffer);
}

}  // namespace

FileCreateError::FileCreateError(const QString& fileName, const QString& reason)
    : std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(Printable(fileName), reason)
                             .toStdString()) {}

QString WriteBmp(const PixelBuffer& picture, QIODevice& device) {
    const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                       picture.Height(), picture.BytesPerLine(), QImage::Format_RGB32);
    QImageWriter writer(&device, "bmp");
    if (!writer.write(image))
        return writer.errorString();
    return {};
}

QByteArray EncodeBmp(const PixelBuffer& picture) {
    QByteArray bytes;
    if (const QString error = EncodeInto(picture, bytes); !error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return bytes;
}

void SavePictureToFile(const PixelBuffer& picture, const QString& fileName) {
    if (const QString why = WhyNoFileHere(fileName); !why.isEmpty())
        throw FileCreateError(fileName, why);

    // Encoded first and handed over in one write: the image writer alone writes row by row.
    QByteArray bytes;
    if (const QString encodeError = EncodeInto(picture, bytes); !encodeError.isEmpty())
        throw FileCreateError(fileName, encodeError);

    ReplacementFile file;
    QString failure = file.Create(QFile::encodeName(fileName));
    if (failure.isEmpty())
        failure = file.Write(bytes);
    if (failure.isEmpty())
        failure = file.Commit();
    if (!failure.isEmpty())
        throw FileCreateError(fileName, failure);
}

}  // namespace tamrin
