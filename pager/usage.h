// What the pager says of itself on its command line: --help and --version.
#pragma once

#include "doorkit/run_door.h"

namespace pager {

// Holds constant text only and parses nothing, so a change to an option, exit code or variable has
// to be copied here by hand. The four strings are matched to the fields of `DoorAbout` by
// position, so their order matters. Adjacent literals join into one string, so each help line
// needs its own `\n`. The "1.0" also stands in the title in `kTitleArt`, and no check ties the two
// together.
inline constexpr kit::DoorAbout kAbout{
    "sysop-pager",
    "1.0",
    "Pages the sysop for a chat.",
    "[--dropfile PATH] [NODE] [QUICK]\n"
    "The sysop pager door: a board starts it for one caller on node NODE (1-225). It\n"
    "shows its title, asks the caller why they want to chat, shows the reason to the\n"
    "sysop and pages the sysop, then hands the caller back to the board.\n"
    "\n"
    "  NODE             the node number; KORVEX names the board directory that holds\n"
    "                   CONFIG.NODE. Required, unless a drop file gives it\n"
    "  QUICK            (any letter case) do not load the board's string table\n"
    "  --dropfile PATH  take the caller from the drop file the board wrote (DOOR32.SYS,\n"
    "                   DOOR.SYS or DORINFOn.DEF): the same as DOORKIT_DROPFILE=PATH\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "The caller's line, the sysop's screen and the sound are set by environment\n"
    "variables (DOORKIT_COM1, DOORKIT_LOCAL, DOORKIT_SOUND, ...): see doorkit-settings(7).\n"
    "The exit codes the board gets are listed in sysop-pager(1).\n",
};

}  // namespace pager
