// The straight run of every program: front end, conversion, end.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "dialogue/front_end.h"

namespace txt2 {

// The conversion of a program, called once both files are open: gives 0
// when it completed, or the error number that ends the run by the run-time
// error report. It refers to a callable that the caller keeps alive for
// the call of run_program (a lambda written in the call is).
class Conversion {
 public:
  template <typename Callable>
  requires(!std::is_same_v<std::remove_cvref_t<Callable>, Conversion>)
      Conversion(Callable&& callable)  // NOLINT: made in place from any callable
      : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_([](void* c, ConversionFiles& files, TextInput& keyboard) -> ErrorNumber {
          return (*static_cast<std::remove_reference_t<Callable>*>(c))(files, keyboard);
        }) {}

  ErrorNumber operator()(ConversionFiles& files, TextInput& keyboard) const {
    return call_(callable_, files, keyboard);
  }

 private:
  void* callable_;
  ErrorNumber (*call_)(void* callable, ConversionFiles& files, TextInput& keyboard);
};

// Shown after a run whose text, read as it is, holds letters written in UTF-8.
constexpr std::string_view kUtf8Warning =
    "Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze (opcja --codepage=852)";

// Runs the front end and then the conversion; returns the exit code.
int run_program(Platform& platform, const ConverterIdentity& identity, const Arguments& arguments,
                const Conversion& conversion);

}  // namespace txt2
