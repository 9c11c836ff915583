// The main window keeps every evaluated download in the archive; a folder that cannot take
// it is said in the error panel and stops nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "support/WindowDriver.h"

namespace qr {
namespace {

std::string memory() {
    std::string answer = "AQVD 001\r\nHFDTE081226\r\n";
    for (int i = 0; i < 20; ++i) answer += "B1016004807123N01131234EA0050000600\r\n";
    return answer;
}

class WindowArchive : public ::testing::Test, protected test::MainWindowDriver {
protected:
    WindowArchive() : MainWindowDriver("quendarix-reader") {}

    void SetUp() override { showWithoutLogger(); }

    QStringList kept() const {
        return QDir(config.archivePath()).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(WindowArchive, EachEvaluatedDownloadIsKeptAsReceived) {
    evaluateDownload(memory());
    ASSERT_EQ(kept().size(), 1);
    EXPECT_TRUE(kept()[0].endsWith(".qvd"));
    QFile file(config.archivePath() + kept()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), memory());
    EXPECT_TRUE(button("ButtonAuswertung")->isVisible());
    evaluateDownload(memory());
    EXPECT_EQ(kept().size(), 2);  // never replaced
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(WindowArchive, AFolderThatCannotTakeItIsSaidInTheErrorPanel) {
    QFile blocker(config.path() + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    evaluateDownload(memory());
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(button("ButtonAuswertung")->isVisible());
    bool said = false;
    for (const QLabel* panel : window->findChildren<QLabel*>())
        said = said || panel->text().startsWith("Download nicht gespeichert in ");
    EXPECT_TRUE(said);
}

// The status announced the memory's size in units of 623 bytes; a download a whole unit
// short is evaluated as ever, said in the error panel and after the records, and kept as cut.
TEST_F(WindowArchive, ADownloadShorterThanAnnouncedIsEvaluatedAndSaidToBeShort) {
    const std::string answer = memory();  // 763 bytes
    struct Case {
        const char* units;
        bool warned;
    };
    for (const Case& c : {Case{"00000002", false}, Case{"00000004", true}}) {
        SCOPED_TRACE(c.units);
        QDir(config.archivePath()).removeRecursively();
        evaluateStatus(std::string("DATAFLASH USED: ") + c.units + "\r\nGLIDERID: D-1\r\n");
        evaluateDownload(answer);
        const QString warning = "Download unvollständig: nur " + QString::number(answer.size()) +
                                " von 2492 angekündigten Bytes empfangen";
        const QStringList memoLines =
            window->findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n',
                                                                             Qt::SkipEmptyParts);
        ASSERT_FALSE(memoLines.isEmpty());
        EXPECT_EQ(memoLines.last() == "*** " + warning + " ***", c.warned)
            << memoLines.last().toStdString();
        // The records before it are there as always, and so is the way to the track list.
        EXPECT_TRUE(memoLines.contains("HFDTE081226"));
        EXPECT_TRUE(button("ButtonAuswertung")->isVisible());
        bool said = false;
        for (const QLabel* panel : window->findChildren<QLabel*>())
            said = said || panel->text() == warning;
        EXPECT_EQ(said, c.warned);
        ASSERT_EQ(kept().size(), 1);
        EXPECT_EQ(kept()[0].endsWith(".cut.qvd"), c.warned) << kept()[0].toStdString();
    }
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(WindowArchive, APortThatCannotBeOpenedNamesTheDeviceTriedAndHowToMapOne) {
    button("ButtonBAT")->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    const QString text = prompts.errors[0];
    EXPECT_TRUE(text.startsWith("Specified device not found (COM1")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\nVersuchtes Gerät: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("(COM1)")) << text.toStdString();
}

}  // namespace
}  // namespace qr
