/*
 * Checks the report that ends a failed run: its exact bytes, the stream it goes to and the number
 * it returns. Each case calls report_runtime_error on a fresh FakePlatform and compares both the
 * line with the error number and the words under it, so a change to either wording shows here.
 */
#include "dialogue/runtime_error.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

TEST(RuntimeError, ThreeDigitsWithLeadingZerosAndTheNumberAsExitCode) {
  struct Case {
    ErrorNumber error;
    const char* line;
  } cases[] = {
      {6, "Runtime error 006 at 0000:0000.\r\n"
          "Standardowe wejscie lub wyjscie jest zamkniete (program uruchomiono bez niego)\r\n"},
      {8, "Runtime error 008 at 0000:0000.\r\nBrak pamieci\r\n"},
      {13, "Runtime error 013 at 0000:0000.\r\n"
           "Tekst nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage\r\n"},
      {31, "Runtime error 031 at 0000:0000.\r\nBlad systemu, ktory nie ma numeru w DOS\r\n"},
      {32, "Runtime error 032 at 0000:0000.\r\n"
           "Potok jest zamkniety albo plik jest otwarty przez inny program\r\n"},
      {101, "Runtime error 101 at 0000:0000.\r\n"
            "Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)\r\n"},
      {104, "Runtime error 104 at 0000:0000.\r\nPlik nie jest otwarty do czytania\r\n"},
      {105, "Runtime error 105 at 0000:0000.\r\nPlik nie jest otwarty do zapisu\r\n"},
      {150, "Runtime error 150 at 0000:0000.\r\nDysk jest tylko do odczytu\r\n"},
      {152, "Runtime error 152 at 0000:0000.\r\nNaped nie jest gotowy\r\n"},
      {162, "Runtime error 162 at 0000:0000.\r\nBlad odczytu lub zapisu urzadzenia\r\n"},
      {215,
       "Runtime error 215 at 0000:0000.\r\nZa duzo linii: licznik linii przekroczyl 32767\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    // The error comes back unchanged because run_program returns it as the exit code.
    EXPECT_EQ(report_runtime_error(fake.platform, c.error), c.error);
    EXPECT_EQ(fake.process.standard_output, c.line);
    // The standard error is a fallback, used here only if the first write fails, so the report
    // must not appear twice.
    EXPECT_EQ(fake.process.standard_error, "");
  }
}

TEST(RuntimeError, GoesToTheStandardErrorWhenTheStandardOutputFails) {
  FakePlatform fake;
  // The fault and the reported error are both 32, as when the pipe that broke the run is also
  // where the report would go.
  fake.process.standard_output_error = 32;
  EXPECT_EQ(report_runtime_error(fake.platform, 32), 32);
  EXPECT_EQ(fake.process.standard_output, "");
  EXPECT_EQ(fake.process.standard_error,
            "Runtime error 032 at 0000:0000.\r\n"
            "Potok jest zamkniety albo plik jest otwarty przez inny program\r\n");
}

TEST(RuntimeError, TheCauseGivenTakesThePlaceOfTheNumbersOwnWords) {
  FakePlatform fake;
  // The cause is the fourth parameter, so the default false before it has to be written out. It is
  // passed without a line end, which the report adds itself.
  EXPECT_EQ(report_runtime_error(fake.platform, 215, false, "Plik X miesci 1 linie"), 215);
  EXPECT_EQ(fake.process.standard_output,
            "Runtime error 215 at 0000:0000.\r\nPlik X miesci 1 linie\r\n");
}

}  // namespace
}  // namespace txt2
