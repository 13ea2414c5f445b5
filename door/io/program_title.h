// The program's banner texts: the status line of the local screen and the
// caller's program information.
#pragma once

namespace korva::door {

constexpr const char* kProgramName = "KORVA";
// 45 characters, the width the status line gives it.
constexpr const char* kProgramTitle = "KORVA File Transfer Profile for PCBoard      ";
// 46 characters: the status line of a caller at the node's own keyboard.
constexpr const char* kLocalCallerTitle = "KORVA - File Transfer Profile, local session  ";
constexpr const char* kProgramVersion = "2.2";

}  // namespace korva::door
