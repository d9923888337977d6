/*
 * Turns package names into a fontconfig set-up in three steps. FontFilesOfPackages filters what
 * dpkg-query lists down to font files, FontConfiguration turns those paths into XML, and the
 * PrivateFontConfiguration constructor stores that text in its temporary folder and sets the
 * environment variable. The variable is set only after the whole text has been written, so on an
 * earlier failure the environment stays as it was and Written() stays false.
 */
#include "private_fontconfig.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace tamrin::test {

namespace {

// The endings are matched case-sensitively. The size check comes first because the subtraction
// after it would wrap around for a path shorter than the ending; it also turns away a path that is
// nothing but an ending.
bool IsFontFile(const std::string& path) {
    static const char* const kEndings[] = {".ttf", ".otf", ".ttc", ".pfb"};
    return std::any_of(std::begin(kEndings), std::end(kEndings), [&](const std::string& ending) {
        return path.size() > ending.size() &&
               path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
    });
}

// What a command writes on standard output, a line an entry; false if it fails.
bool OutputLines(const std::string& command, std::vector<std::string>* lines) {
    FILE* const pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines->push_back(line);
    }
    // The exit status is known only here, so on false the lines already read are still in the
    // caller's vector.
    return pclose(pipe) == 0;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

}  // namespace

std::vector<std::string> FontFilesOfPackages(const std::vector<std::string>& packages,
                                             std::string* error) {
    std::vector<std::string> files;
    for (const std::string& package : packages) {
        std::vector<std::string> listed;
        if (!OutputLines("dpkg-query -L '" + package + "' 2>/dev/null", &listed)) {
            *error = package + " is not installed (dpkg-query -L fails)";
            return {};
        }
        // Compared per package: if the first gave 3 files and the second adds none, the size is
        // still 3 and the whole call fails instead of hiding the empty package.
        const auto before = files.size();
        std::copy_if(listed.begin(), listed.end(), std::back_inserter(files), IsFontFile);
        if (files.size() == before) {
            *error = package + " holds no font file";
            return {};
        }
    }
    return files;
}

std::string FontConfiguration(const std::vector<std::string>& fontFiles,
                              const std::string& cacheDir) {
    // A set, so that many files in one folder give a single dir element.
    std::set<std::string> folders;
    for (const std::string& file : fontFiles)
        folders.insert(FolderOf(file));
    std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    for (const std::string& folder : folders)
        text += "  <dir>" + folder + "</dir>\n";
    text += "  <cachedir>" + cacheDir + "</cachedir>\n";
    // The system's rules; they may add folders of their own (the user's fonts), whose fonts
    // the selection below turns away.
    text += "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n";
    // In fontconfig an accepted font is protected from rejectfont, so the catch-all pattern below
    // removes just the fonts not listed here.
    text += "  <selectfont>\n    <acceptfont>\n";
    for (const std::string& file : fontFiles)
        text += "      <glob>" + file + "</glob>\n";
    text += "    </acceptfont>\n    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n";
    text += "</fontconfig>\n";
    return text;
}

PrivateFontConfiguration::PrivateFontConfiguration(const std::vector<std::string>& fontFiles) {
    if (!dir_.isValid())
        return;
    QFile file(dir_.filePath(QStringLiteral("fonts.conf")));
    const std::string text =
        FontConfiguration(fontFiles, dir_.filePath(QStringLiteral("cache")).toStdString());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return;
    // Closing flushes QFile's buffer, so the file is complete on disk before the variable names
    // it.
    file.close();
    written_ = qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
}

PrivateFontConfiguration::~PrivateFontConfiguration() {
    qunsetenv("FONTCONFIG_FILE");
}

}  // namespace tamrin::test
