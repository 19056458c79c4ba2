#pragma once
// Qt's own file dialog sizes its "Date Modified" column for a short
// American date ("10/29/81 02:02PM") and opens no wider than its least
// size, so the dates in the user's form (a month's name, seconds) were cut.
// Once the dialog shows, the column takes the widest date of that form and
// the dialog the width its columns need, as far as the screen allows.
class QFileDialog;

void ShowWholeDates(QFileDialog& dialog);
