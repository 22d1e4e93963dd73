/*
 * Answers the Save As dialog from a handler registered before the save button is clicked, because
 * click() returns only once the dialog has closed.
 */
#include "InfoBoxSave.h"

#include "MainWindowFixture.h"

#include "app/frmInfoBox.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

void SaveInfoBoxAs(frmInfoBox* box, const QString& name) {
    OnNextModal<QFileDialog>([name](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save As"));
        if (name.isEmpty()) {
            dialog->reject();
        } else {
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setText(name);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            // A dialog still open after Return would hold click() forever, so it is reported and
            // rejected.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog did not take " << name.toStdString();
                dialog->reject();
            }
        }
    });
    box->cmdSave->click();
}
