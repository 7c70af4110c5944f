#include "text/dos_code_pages.h"

#include <gtest/gtest.h>

namespace txt2 {
namespace {

TEST(DosCodePages, TheListHoldsTheDosCodePagesAndNothingElse) {
  for (unsigned number : {437u, 850u, 852u, 866u, 874u}) EXPECT_TRUE(is_dos_code_page(number));
  // Windows' stand-ins for the current code pages, Windows and ISO code
  // pages, UTF-8, EBCDIC, and DOS code pages one system lacks.
  for (unsigned number : {0u, 1u, 2u, 3u, 37u, 720u, 858u, 864u, 1125u, 1250u, 1252u, 10000u,
                          20127u, 20866u, 28592u, 65001u}) {
    EXPECT_FALSE(is_dos_code_page(number)) << number;
  }
  EXPECT_EQ(dos_code_pages().size(), 15u);
}

}  // namespace
}  // namespace txt2
