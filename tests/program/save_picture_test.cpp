// The picture file's flow over a sink that records what it is asked and fails where told.

#include "save_picture.h"

#include "bmp_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamrin {
namespace {

enum class Step { Create, Write, Commit };

// An empty answer means the step succeeded; other text is the reason it failed. Each call is
// recorded before its answer is given, so a failing step appears in steps as well.
class RecordingSink final : public PictureFileSink {
public:
    explicit RecordingSink(std::optional<Step> failing = std::nullopt) : failing_(failing) {}

    std::string Create(std::u16string_view fileName) override {
        steps.push_back(Step::Create);
        // Copies the characters, since the viewed text need not outlive the call.
        name = fileName;
        return Answer(Step::Create);
    }
    std::string Write(std::span<const std::uint8_t> written) override {
        steps.push_back(Step::Write);
        // Appended, so bytes would hold the whole file even if it came in several pieces; writes
        // tells the two cases apart.
        bytes.insert(bytes.end(), written.begin(), written.end());
        ++writes;
        return Answer(Step::Write);
    }
    std::string Commit() override {
        steps.push_back(Step::Commit);
        return Answer(Step::Commit);
    }

    std::vector<Step> steps;
    std::u16string name;
    std::vector<std::uint8_t> bytes;
    int writes = 0;

private:
    // An empty failing_ equals no step, so a sink built without an argument succeeds throughout.
    // With Step::Write, Create answers "" and then Write answers "Disk full".
    std::string Answer(Step step) const { return step == failing_ ? "Disk full" : ""; }

    std::optional<Step> failing_;
};

PixelBuffer Picture() {
    PixelBuffer picture(5, 3);  // odd width: the rows are padded
    picture.SetPixel(0, 0, clRed);
    picture.SetPixel(4, 2, clBlue);
    return picture;
}

// The text the flow throws, or none.
std::optional<std::string> Saved(std::u16string_view name, RecordingSink& sink) {
    // Only FileCreateError becomes text; another exception passes on to the test. The nullopt
    // below keeps success distinct from an error whose text is empty.
    try {
        SavePictureFile(Picture(), name, kLinuxFileNames, sink);
    } catch (const FileCreateError& error) {
        return error.what();
    }
    return std::nullopt;
}

TEST(SavePicture, HandsTheWholeBitmapOverInOneWriteThenCommits) {
    RecordingSink sink;
    EXPECT_EQ(Saved(u"F_\u044F.bmp", sink), std::nullopt);
    EXPECT_EQ(sink.steps, (std::vector{Step::Create, Step::Write, Step::Commit}));
    EXPECT_EQ(sink.name, u"F_\u044F.bmp");
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.bytes, EncodeBmp(Picture()));
}

// The name is checked before Create is called, so a refusal leaves steps empty.
TEST(SavePicture, ARefusedNameReachesNoSink) {
    RecordingSink sink;
    EXPECT_EQ(Saved(u"F_a/b.bmp", sink),
              "Cannot create file \"\u2068F_a/b.bmp\u2069\". A file name cannot hold \"/\", \"\\\" "
              "or NUL.");
    EXPECT_TRUE(sink.steps.empty());
}

// The sink's reason in the text, and nothing asked of it after it failed.
TEST(SavePicture, AFailingStepEndsTheFlowWithItsReason) {
    struct Case {
        Step failing;
        std::vector<Step> taken;
    };
    const Case cases[] = {
        {Step::Create, {Step::Create}},
        {Step::Write, {Step::Create, Step::Write}},
        {Step::Commit, {Step::Create, Step::Write, Step::Commit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.failing));
        // A fresh sink for each case, as steps only grows: a shared one would still hold the first
        // case's Create during the second.
        RecordingSink sink(c.failing);
        EXPECT_EQ(Saved(u"F_0,5.bmp", sink),
                  "Cannot create file \"\u2068F_0,5.bmp\u2069\". Disk full");
        EXPECT_EQ(sink.steps, c.taken);
    }
}

}  // namespace
}  // namespace tamrin
