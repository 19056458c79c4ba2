#pragma once
// A combo box or a spin box takes the mouse wheel only once the user has
// chosen it: given it the keyboard with a click, Tab or its shortcut. A
// wheel rolled over one the user did not choose goes to what holds it,
// which scrolls, so that rolling through the task editor or a dialog
// changes no choice on the way; a box the program gave the keyboard to is
// not chosen either. One filter on the application keeps the rule for
// every window, the editor's and the dialogs'.
void InstallWheelRule();
