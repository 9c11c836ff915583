// Scenes of the logger settings dialog.
#include <QTimer>

#include "app/Program.h"
#include "dialogs/TSetQVD.h"
#include "mainwindow/TZelmor.h"
#include "screenshot/Scenes.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "windowkit/AppContext.h"

namespace qr::screenshot {

namespace {

// A fresh dialog over the main window, as the settings button shows it, with stored values.
const SceneRegistration settingsScene("settings-dialog", [](Program& program, AppContext& context,
                                                            Done done) {
    SettingsStore& store = context.settings();
    const QString group = QString::fromLatin1(schema::kZelmorGroup);
    store.writeString(group, zelmor::kPilot.name, "Zora Quendel");
    store.writeString(group, zelmor::kGliderType.name, "Skyline 4");
    store.writeString(group, zelmor::kGliderId.name, "D-XQVD");
    store.writeString(group, zelmor::kMinInterval.name, "2");
    store.writeString(group, zelmor::kPowerDown.name, "20");
    auto* dialog = new TSetQVD(context, &program.mainWindow());  // the main window owns it
    dialog->show();
    QTimer::singleShot(300, dialog, [dialog, done] {
        dialog->Timer1Timer();  // the status line as after a sentence without an answer
        done(dialog);
    });
});

}  // namespace

}  // namespace qr::screenshot
