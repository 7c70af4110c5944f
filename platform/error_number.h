// Error numbers in DOS numbering: what the programs show and exit with.
#pragma once

#include <cstdint>

namespace txt2 {

using ErrorNumber = std::uint16_t;

constexpr ErrorNumber kOk = 0;
constexpr ErrorNumber kFileNotFound = 2;
constexpr ErrorNumber kPathNotFound = 3;
constexpr ErrorNumber kTooManyOpenFiles = 4;
constexpr ErrorNumber kAccessDenied = 5;
constexpr ErrorNumber kInvalidHandle = 6;
constexpr ErrorNumber kInsufficientMemory = 8;
constexpr ErrorNumber kInvalidData = 13;  // a text that is not the UTF-8 it was taken for
// The DOS general failure, for a system error that has no DOS number.
constexpr ErrorNumber kUnknownFailure = 31;
// A file that another program holds open without sharing it.
constexpr ErrorNumber kSharingViolation = 32;
// A pipe whose reader has gone: the number the POSIX build reports (EPIPE
// is 32 on Linux), which the Windows build gives as well.
constexpr ErrorNumber kClosedPipe = kSharingViolation;
constexpr ErrorNumber kDiskWriteError = 101;
constexpr ErrorNumber kFileNotOpen = 103;
constexpr ErrorNumber kNotOpenForInput = 104;
constexpr ErrorNumber kNotOpenForOutput = 105;
constexpr ErrorNumber kWriteProtected = 150;
constexpr ErrorNumber kDriveNotReady = 152;
constexpr ErrorNumber kGeneralFailure = 162;
constexpr ErrorNumber kArithmeticOverflow = 215;

// Exit code of a run ended by Ctrl-Break (Ctrl-C).
constexpr int kBreakExitCode = 255;

// A read cut short by Ctrl-Break: the conversion stops on it like on any
// failure, and the run then ends by the break rule, which never shows it.
constexpr ErrorNumber kBreakInterrupted = kBreakExitCode;

}  // namespace txt2
