#pragma once

// A fontconfig configuration that knows the fonts of some Debian packages and no others, with
// the system's own rules (aliases, preferred families): the fonts a system has whose only font
// packages are those. Made before the application object, which reads it once.

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace tamrin::test {

// The font files the installed packages hold, by dpkg's file lists; empty, with error set,
// if a package is not installed or holds none.
std::vector<std::string> FontFilesOfPackages(const std::vector<std::string>& packages,
                                             std::string* error);

// The configuration's text: the files' folders scanned, only the files themselves accepted, the
// cache in cacheDir.
std::string FontConfiguration(const std::vector<std::string>& fontFiles,
                              const std::string& cacheDir);

// Writes the configuration into a folder of its own and points FONTCONFIG_FILE at it, for the
// object's lifetime.
class PrivateFontConfiguration {
public:
    explicit PrivateFontConfiguration(const std::vector<std::string>& fontFiles);
    ~PrivateFontConfiguration();
    PrivateFontConfiguration(const PrivateFontConfiguration&) = delete;
    PrivateFontConfiguration& operator=(const PrivateFontConfiguration&) = delete;
    bool Written() const { return written_; }

private:
    QTemporaryDir dir_;
    bool written_ = false;
};

}  // namespace tamrin::test
