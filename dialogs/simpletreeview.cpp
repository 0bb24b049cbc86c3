/*
 * Passes the owner on; the header holds everything else.
 */
#include "dialogs/simpletreeview.h"

tsimpletreeview::tsimpletreeview(tcomponent* owner) : ttreeview(owner) {}
