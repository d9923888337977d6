#include "picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new file in the current directory under a name of its own, removed again unless it is
// renamed. The picture is written there whole before it takes the picture's name, so that a
// failure half-way never leaves a cut-off picture in place of a whole one.
class PartFile {
public:
    PartFile() = default;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }

    // The new file has the permissions of the file it will replace, or the usual ones for a
    // new file (0666 less the umask). Each returns an empty string or the system's reason.
    QString Create(const QByteArray& replacing) {
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            const QByteArray name = ".F_" + RandomLetters() + ".part";
            fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                name_ = name;
                struct stat old {};
                if (::stat(replacing.constData(), &old) == 0 && S_ISREG(old.st_mode))
                    ::fchmod(fd_, old.st_mode & 0777);  // no set-id bits
                return {};
            }
            if (errno != EEXIST)
                return SystemReason(errno);
        }
        return SystemReason(EEXIST);
    }

    // A write can stop short (a file-size limit, a full disk); only writing the rest brings out
    // the system's reason.
    QString Write(const QByteArray& bytes) {
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t count =
                ::write(fd_, bytes.constData() + written, std::size_t(bytes.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return SystemReason(count < 0 ? errno : EIO);
            written += count;
        }
        return {};
    }

    // No sync to disk first: it would take longer than the write itself, and a picture can be
    // drawn again from its text. The rename alone keeps the old picture or the new one, whole.
    QString RenameTo(const QByteArray& fileName) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            return SystemReason(errno);
        if (::rename(name_.constData(), fileName.constData()) != 0)
            return SystemReason(errno);
        name_.clear();
        return {};
    }

private:
    static constexpr int kCreateAttempts = 16;

    static QByteArray RandomLetters() {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QByteArray letters(8, 'a');
        for (char& letter : letters)
            letter = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        return letters;
    }

    int fd_ = -1;
    QByteArray name_;
};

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

    const QByteArray name = QFile::encodeName(fileName);
    PartFile file;
    QString failure = file.Create(name);
    if (failure.isEmpty())
        failure = file.Write(bytes);
    if (failure.isEmpty())
        failure = file.RenameTo(name);
    if (!failure.isEmpty())
        throw FileCreateError(fileName, failure);
}

}  // namespace tamrin
