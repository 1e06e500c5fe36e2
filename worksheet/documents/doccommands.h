// The worksheet window's file and clipboard commands, handed to the table
// of commands (commands.h) that runs them.
#pragma once

#include "commands/commands.h"

// The file and clipboard work of the worksheet window.
const DocumentCommands &DocumentCommandsOfWindow();
