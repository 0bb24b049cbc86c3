// The main window's heartbeat: the fast, slow, system and erase-mirror ticks.
#include "gauge/gaugepanel.h"
#include "gauge/panelevents.h"
#include "panels/allocatedmemorysizepanel.h"
#include "panels/batteryrestpanel.h"
#include "panels/cpuloadpanel.h"
#include "panels/diskcachesizepanel.h"
#include "panels/freegdiresourcepanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/freeuserresourcepanel.h"
#include "panels/pagefaultcountpanel.h"
#include "panels/passedtimepanel.h"
#include "panels/swapfilesizepanel.h"
#include "panels/threadcountpanel.h"
#include "shell/_mainform.h"
#include "shell/remotesource.h"
#include "platform/os/process.h"
#include "util/systemhelpers.h"

// Each call counts as one frame, which systemtimerTimer turns into the frame rate. The surface is
// copied last so that it follows the new readings.
void Tmainform::panelcontroltimerTimer(tobject*) {
  ++framecount;
  cpuloadpanel->UpdateReading();
  pagefaultcountpanel->UpdateReading();
  allocatedmemorysizepanel->UpdateReading();
  swapfilesizepanel->UpdateReading();
  freememorysizepanel->UpdateReading();
  diskcachesizepanel->UpdateReading();
  if (tervomode) copysurface();
}

void Tmainform::slowpanelcontroltimerTimer(tobject*) {
  std::string tip;
  if (const tremotesource* remote = remotesource())
    tip = remote->source().hostport + (remote->unreachable() ? ": source unreachable " : ": ");
  // Hidden panels stay out of the tip. The text is gathered in a local string and assigned once,
  // so traytiptext never holds half a tip.
  for (int i = 0; i < panelcount; ++i) {
    tgaugepanel* p = panel(i);
    if (p->Visible()) tip += p->Title() + ": " + p->Value() + " ";
  }
  traytiptext = tip;

  // Position and text change inside one update bracket. The text is made from Position() read
  // back, so it agrees with what the panel holds.
  fpspanel->BeginUpdate();
  fpspanel->setPosition(framerate);
  fpspanel->setValue(std::to_string(fpspanel->Position()) + "fps");
  fpspanel->EndUpdate();

  // Alternates with the parity of the seconds. Both panels get the same value, and get it before
  // their UpdateReading, so they stay in step.
  bool signal = getticktime().tickseconds % 2 == 0;
  batteryrestpanel->signal = signal;
  passedtimepanel->Signal = signal;

  batteryrestpanel->UpdateReading();
  passedtimepanel->UpdateReading();
  threadcountpanel->UpdateReading();
  freesystemresourcepanel->UpdateReading();
  freegdiresourcepanel->UpdateReading();
  freeuserresourcepanel->UpdateReading();
}

void Tmainform::systemtimerTimer(tobject*) {
  // Once the strip is up, and once a minute after (dialogs come and go).
  if (systemticks++ % 60 == 0) releasefreememory();

  // Taken from the panel, so it is as old as the last slow tick. A position of 0 does not count as
  // low; only 1 to 9 does.
  std::int32_t system = freesystemresourcepanel->Position();
  // Another machine's strip knows no resource figure of this one's.
  if (system >= 1 && system <= 9 && selfterminate && !remotesource()) {
    writelog("{Quellix} - Broadcast Self Terminate Command");
    broadcastmessage(FM_TERMINATE, 0);
    // Our own window got the broadcast too and is closing: nothing more to do.
  }

  // Counts ticks in a row at exactly 100. The sound waits for the load to drop and needs more than
  // 8 such ticks: nine at 100 and then 97 plays it, eight and then 97 only resets the count.
  if (cpuloadpanel->Position() == 100) {
    ++cpubusyticks;
  } else {
    if (cpubusyticks > 8 && !wavefileatendcpubusy.empty()) playelement(wavefileatendcpubusy);
    cpubusyticks = 0;
  }

  // The count since the last system tick becomes the rate. While the fast timer is paused the
  // count is 0, and 1 is used instead so that no panel gets a divisor of 0.
  framerate = framecount == 0 ? 1 : framecount;
  framecount = 0;
  cpuloadpanel->EasingDivisor = framerate;
  allocatedmemorysizepanel->EasingDivisor = framerate;
  freememorysizepanel->EasingDivisor = framerate;

  if (againstwinampmode) {
    // The old state is kept so that the log gets a line only when the timer stops or resumes, not
    // at each tick.
    bool before = panelcontroltimer->Enabled();
    panelcontroltimer->setEnabled(!winampexists());
    bool now = panelcontroltimer->Enabled();
    if (now != before) {
      writelog(now ? "{Quellix} - Leave 'Against The Winamp' Mode" : "{Quellix} - Enter 'Against The Winamp' Mode");
    }
  }
}

// Works as a one-shot: the timer switches itself off after firing, whether or not it redrew.
void Tmainform::erasemirrortimerTimer(tobject*) {
  if (erasemirror) redrawtoplevelwindows();
  erasemirrortimer->setEnabled(false);
}
