// The main window as the wizards see it, and the two wizards run modally.
#pragma once
#include "dialogs/wizardhost.h"

class Tmainform;

twizardhost wizardhostof(Tmainform& form);
// page: the property wizard's first page (-1: the one it remembers).
void runpropertywizard(Tmainform& form, int page);
void runeventwizard(Tmainform& form);
