#pragma once

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTextEdit;

// A long text in a box, with optional Print and Save buttons (the error log is shown in it).
// The box is used through InfoBox, which loads it, shows it modally and unloads it when it
// closes; it remembers its size and state, and the platform centres it on the screen.
class frmInfoBox : public QDialog {
    Q_OBJECT
public:
    // InfoBoxStyle bits.
    static constexpr int16_t ShowPrint = 1;
    static constexpr int16_t ShowSave = 2;
    static constexpr int16_t RandomCloseCaption = 16;

    // Shows Prompt under Title (the program's title when empty) and returns when the box has
    // been closed.
    static void InfoBox(const QString& prompt, int16_t infoBoxStyle, const QString& title);

    QTextEdit* rtbInfo;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

public slots:
    void cmdClose_Click();
    void cmdPrint_Click();
    void cmdSave_Click();
    // Every way of closing the box (its button, the close box, Esc) unloads it.
    void done(int result) override;

private:
    frmInfoBox();
    void Fill(const QString& prompt, int16_t infoBoxStyle, const QString& title);
    // The text of the box, with one "\n" for every line break.
    QString Text() const;
};
