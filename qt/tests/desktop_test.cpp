// How the windows sit on this desktop: the program's icon on each, and the fonts they name,
// resolved on this system (which font each becomes, that it has a glyph for every character the
// windows show in it, and that every caption fits its control).

#include "application.h"
#include "compact_form.h"
#include "demonstrator_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace tamrin {
namespace {

// Both windows show the 32 x 32 picture that is installed as the program's icon.
TEST(DesktopTest, BothWindowsShowTheInstalledIcon) {
    const QImage installed(QStringLiteral(TAMRIN_SOURCE_DIR "/resources/tamrin.png"));
    ASSERT_EQ(installed.size(), QSize(32, 32));
    demonstrator::TFrmMain demonstrator;
    compact::TFrmMain compact;
    for (const QWidget* window :
         {static_cast<const QWidget*>(&demonstrator), static_cast<const QWidget*>(&compact)}) {
        const QIcon icon = window->windowIcon();
        ASSERT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
        const QImage shown = icon.pixmap(QSize(32, 32), 1.0).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

bool Installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString Resolved(const QFont& font) {
    return QFontInfo(font).family();
}

QFont FontOfPixelSize(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

TEST(DesktopTest, ArialIsItselfWhereInstalledElseLiberationSansElseTheSystemSans) {
    const QString systemSans = Resolved(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QString expected = Installed(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                             : Installed(QStringLiteral("Liberation Sans"))
                                 ? QStringLiteral("Liberation Sans")
                                 : systemSans;
    const QFont arial = FontOfPixelSize(QStringLiteral("Arial"), 15);
    EXPECT_EQ(Resolved(arial), expected);
    EXPECT_EQ(QFontInfo(arial).pixelSize(), 15);
}

TEST(DesktopTest, MsSansSerifIsTheSystemSansAtTheSamePixelSize) {
    const QString systemSans = Resolved(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFont msSansSerif = FontOfPixelSize(QStringLiteral("MS Sans Serif"), 11);
    EXPECT_EQ(Resolved(msSansSerif), systemSans);
    EXPECT_EQ(QFontInfo(msSansSerif).pixelSize(), 11) << "11 pixels, not 11 points";
}

// Characters the font that a widget shows text in has no glyph for: each would be a box (or,
// at best, a glyph from another font).
QString Missing(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QString missing;
    for (const QChar c : text) {
        if (!c.isSpace() && !metrics.inFont(c) && !missing.contains(c))
            missing += c;
    }
    return missing;
}

TEST(DesktopTest, TheWindowsFontsHaveAGlyphForEveryCharacterTheyShow) {
    demonstrator::TFrmMain demonstrator;
    compact::TFrmMain compact;
    struct Text {
        const char* what;
        QString text;
        QFont font;
    };
    const Text texts[] = {
        {"the memo", demonstrator.Memo->toPlainText(), demonstrator.Memo->font()},
        {"the check box", demonstrator.CheckBox->text(), demonstrator.CheckBox->font()},
        {"Start", demonstrator.Button1->text(), demonstrator.Button1->font()},
        {"Button2", demonstrator.Button2->text(), demonstrator.Button2->font()},
        {"the edit", QStringLiteral("-0,999 0.999"), demonstrator.Edit1->font()},
        {"the demonstrator's caption", demonstrator.windowTitle(), demonstrator.font()},
        {"the compact caption", compact.windowTitle(), compact.font()},
        {"V", compact.Button1->text(), compact.Button1->font()},
    };
    for (const Text& t : texts) {
        ASSERT_FALSE(t.text.isEmpty()) << t.what;
        EXPECT_EQ(Missing(t.text, t.font), QString())
            << t.what << " in " << Resolved(t.font).toStdString();
    }
}

// The width a button's caption has inside it, as the style lays it out.
int CaptionRoom(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(contents, &option, &button).width();
}

TEST(DesktopTest, EveryCaptionFitsItsControl) {
    demonstrator::TFrmMain demonstrator;
    compact::TFrmMain compact;
    struct Caption {
        const QAbstractButton* button;
        QStyle::SubElement contents;
    };
    const Caption captions[] = {
        {demonstrator.Button1, QStyle::SE_PushButtonContents},
        {demonstrator.Button2, QStyle::SE_PushButtonContents},
        {demonstrator.CheckBox, QStyle::SE_CheckBoxContents},
        {compact.Button1, QStyle::SE_PushButtonContents},
    };
    for (const Caption& caption : captions) {
        const int needed = caption.button->fontMetrics().horizontalAdvance(caption.button->text());
        EXPECT_GE(CaptionRoom(*caption.button, caption.contents), needed)
            << caption.button->text().toStdString() << " in "
            << Resolved(caption.button->font()).toStdString();
    }
    EXPECT_EQ(demonstrator.CheckBox->geometry().topLeft(), QPoint(8, 144));
    EXPECT_EQ(demonstrator.CheckBox->height(), 17);
}

}  // namespace
}  // namespace tamrin
