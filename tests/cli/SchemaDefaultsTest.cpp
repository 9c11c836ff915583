// A fresh settings file: the window, its dialogs and the command line all read the defaults
// of the settings schema.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <sstream>

#include "cli/CliContext.h"
#include "cli/CliPort.h"
#include "cli/SaveHeader.h"
#include "dialogs/TFormIGCKonfig.h"
#include "dialogs/TSetQVD.h"
#include "igc/HeaderRules.h"
#include "settings/SettingsSchema.h"
#include "support/PtyPair.h"
#include "support/WindowDriver.h"

namespace qr {
namespace {

class SchemaDefaults : public testing::Test, protected test::MainWindowDriver {
protected:
    // The header values whose default a fresh file gives as it stands: not the class (the
    // dialog's choice of seven) and not the folder (proposed from the home folder).
    static bool plainDefault(const header::StoredValue& stored) {
        return stored.value != &IgcHeaderValues::competitionClass &&
               stored.value != &IgcHeaderValues::saveDirectory;
    }
};

TEST_F(SchemaDefaults, TheCommandLineReadsThem) {
    std::ostringstream out, err;
    cli::CliContext context(cli::GlobalOptions{}, out, err, false, false);
    EXPECT_EQ(cli::speedChoice(context), zelmor::defaultNumber(zelmor::kComSpeed));
    EXPECT_EQ(cli::portChoice(context).number, zelmor::defaultNumber(zelmor::kComPort));

    cli::CommandArgs args;  // a site and a pilot ID are needed to pass the plausibility rule
    args.values = {{"--site", "Hoher Hang"}, {"--pilot-id", "HaMu"}};
    const IgcHeaderValues values = cli::saveHeader(context.settings(), args).values;
    for (const header::StoredValue& stored : header::kStoredValues) {
        if (plainDefault(stored) && stored.value != &IgcHeaderValues::site &&
            stored.value != &IgcHeaderValues::pilotId) {
            EXPECT_EQ(values.*stored.value, stored.defaultValue) << stored.name;
        }
    }
}

TEST_F(SchemaDefaults, TheWindowAndItsDialogsShowThem) {
    test::PtyPair pty;  // COM 1 leads to a device, so that the window shows it
    test::mapPort(zelmor::defaultNumber(zelmor::kComPort), pty.slavePath());
    show();
    EXPECT_EQ(get<QComboBox>("ComboBoxBaud")->currentIndex(),
              zelmor::defaultNumber(zelmor::kComSpeed));
    EXPECT_EQ(get<QComboBox>("ComboBoxCom")->currentIndex(),
              zelmor::defaultNumber(zelmor::kComPort));  // item n is "COM n"

    TSetQVD settings(context);
    settings.show();
    QApplication::processEvents();
    const std::pair<const char*, const zelmor::Value*> texts[] = {{"Edit1", &zelmor::kPilot},
                                                                  {"Edit2", &zelmor::kGliderType},
                                                                  {"Edit3", &zelmor::kGliderId},
                                                                  {"Edit4", &zelmor::kReserve}};
    for (const auto& [edit, value] : texts)
        EXPECT_EQ(test::control<QLineEdit>(settings, edit)->text(), value->defaultText) << edit;
    EXPECT_EQ(test::control<QSpinBox>(settings, "SpinEdit1")->value(),
              zelmor::defaultNumber(zelmor::kMinInterval));
    EXPECT_EQ(test::control<QSpinBox>(settings, "SpinEdit2")->value(),
              zelmor::defaultNumber(zelmor::kPowerDown));
    EXPECT_EQ(test::control<QCheckBox>(settings, "CheckBox1")->isChecked(),
              std::string_view(zelmor::kLcd.defaultText) == "TRUE");
    settings.close();

    TFormIGCKonfig header(context);
    header.show();
    QApplication::processEvents();
    for (const header::StoredValue& stored : header::kStoredValues) {
        if (plainDefault(stored)) {
            EXPECT_EQ(context.state().igcHeader.*stored.value, stored.defaultValue) << stored.name;
        }
    }
}

}  // namespace
}  // namespace qr
