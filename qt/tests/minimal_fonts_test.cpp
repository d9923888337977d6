// The controls' font on a system whose only fonts are those the package depends on (or some of
// them): the face really drawn, for the Latin and the Cyrillic captions, is a proportional sans.
// The process runs on a fontconfig configuration of those packages' fonts alone, made before
// the application object (see main below).

#include "application.h"
#include "compact_form.h"
#include "demonstrator_form.h"
#include "private_fontconfig.h"

#include <QByteArray>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

namespace tamrin {
namespace {

std::vector<std::string> theFontFiles;
std::string whyNoFontFiles;

// The package's font packages, or those TAMRIN_TEST_FONT_PACKAGES names (a smaller system).
std::vector<std::string> FontPackages() {
    const QByteArray chosen = qgetenv("TAMRIN_TEST_FONT_PACKAGES");
    std::istringstream names(chosen.isEmpty() ? TAMRIN_FONT_PACKAGES : chosen.toStdString());
    std::vector<std::string> packages;
    for (std::string name; names >> name;)
        packages.push_back(name);
    return packages;
}

class MinimalFontsTest : public testing::Test {
protected:
    void SetUp() override {
        // Without the package's fonts installed there is no such system to check here.
        if (theFontFiles.empty())
            GTEST_SKIP() << whyNoFontFiles;
    }
};

// The configuration is in force: Qt knows the families of the packages' font files, and only
// those (beside the generic names it lists itself).
TEST_F(MinimalFontsTest, OnlyThePackagesFontsAreKnown) {
    QStringList ofTheFiles;
    for (const std::string& file : theFontFiles)
        ofTheFiles << QRawFont(QString::fromStdString(file), 12).familyName();
    ofTheFiles.removeDuplicates();
    ofTheFiles.sort();
    QStringList known = QFontDatabase::families();
    for (const char* generic : {"Sans Serif", "Serif", "Monospace"})
        known.removeAll(QString::fromUtf8(generic));
    known.sort();
    EXPECT_EQ(known.join(QStringLiteral(", ")).toStdString(),
              ofTheFiles.join(QStringLiteral(", ")).toStdString());
}

quint32 GlyphOf(const QRawFont& face, QChar c) {
    const QList<quint32> glyphs = face.glyphIndexesForString(QString(c));
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

// Proportional: a narrow letter takes less room than a wide one.
bool Proportional(const QRawFont& face) {
    const QList<QPointF> advances =
        face.advancesForGlyphIndexes(QList<quint32>{GlyphOf(face, u'i'), GlyphOf(face, u'W')});
    return advances.size() == 2 && advances[0].x() < advances[1].x();
}

// Sans: the capital I is a bare stem. Serifs make its outline wider at the top and the foot
// than half-way up, so a point near the left edge of its box, half-way up, is outside it.
bool Sans(const QRawFont& face) {
    const QPainterPath outline = face.pathForGlyph(GlyphOf(face, u'I'));
    const QRectF box = outline.boundingRect();
    return !box.isEmpty() &&
           outline.contains(QPointF(box.left() + box.width() / 10, box.center().y()));
}

TEST_F(MinimalFontsTest, TheControlsAreDrawnInAProportionalSans) {
    demonstrator::TFrmMain demonstrator;
    compact::TFrmMain compact;
    struct Control {
        const char* what;
        const QWidget* widget;
    };
    const Control controls[] = {
        {"Start", demonstrator.Button1},
        {"Button2", demonstrator.Button2},
        {"Стирать", demonstrator.CheckBox},
        {"the edit", demonstrator.Edit1},
        {"V", compact.Button1},
        {"the compact edit", compact.Edit1},
    };
    for (const Control& control : controls) {
        for (const auto system : {QFontDatabase::Latin, QFontDatabase::Cyrillic}) {
            const QRawFont face = QRawFont::fromFont(control.widget->font(), system);
            SCOPED_TRACE(std::string(control.what) + " in " + face.familyName().toStdString() +
                         (system == QFontDatabase::Latin ? ", Latin" : ", Cyrillic"));
            ASSERT_TRUE(face.isValid());
            EXPECT_TRUE(Proportional(face));
            EXPECT_TRUE(Sans(face));
        }
        EXPECT_EQ(QFontInfo(control.widget->font()).pixelSize(), 11) << control.what;
    }
}

// The rule itself, on fonts known to be one or the other, so that a check that passed every
// face would show here.
TEST_F(MinimalFontsTest, TheChecksTellTheFacesApart) {
    struct Face {
        const char* family;
        bool proportional;
        bool sans;
    };
    const Face faces[] = {
        {"Liberation Sans", true, true},
        {"Liberation Serif", true, false},
        {"Liberation Mono", false, false},
    };
    for (const Face& f : faces) {
        QFont font(QString::fromUtf8(f.family));
        font.setPixelSize(40);
        const QRawFont face = QRawFont::fromFont(font);
        ASSERT_EQ(face.familyName(), QString::fromUtf8(f.family));
        EXPECT_EQ(Proportional(face), f.proportional) << f.family;
        EXPECT_EQ(Sans(face), f.sans) << f.family;
    }
}

}  // namespace
}  // namespace tamrin

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    tamrin::theFontFiles =
        tamrin::test::FontFilesOfPackages(tamrin::FontPackages(), &tamrin::whyNoFontFiles);
    std::optional<tamrin::test::PrivateFontConfiguration> fonts;
    if (!tamrin::theFontFiles.empty()) {
        fonts.emplace(tamrin::theFontFiles);
        if (!fonts->Written()) {
            std::fprintf(stderr, "cannot write the font configuration\n");
            return 1;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TAMRIN_OFFSCREEN_CONFIG);
    tamrin::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
