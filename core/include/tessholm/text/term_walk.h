// Walking the words of a text without building a list of them: the fast
// form of _terms for code that looks at each word once.
#pragma once

#include <string_view>
#include <type_traits>

namespace tessholm {

// A borrowed callable taking one word; lighter than std::function.
class TermVisitor {
public:
    template <class Visit>
    requires(!std::is_same_v<std::remove_cvref_t<Visit>, TermVisitor>)
        TermVisitor(Visit&& visit)  // NOLINT: implicit, so that lambdas can be passed directly
        : object_(const_cast<void*>(static_cast<const void*>(&visit))), call_([](void* object, std::string_view word) {
              (*static_cast<std::remove_reference_t<Visit>*>(object))(word);
          }) {}

    void operator()(std::string_view word) const { call_(object_, word); }

private:
    void* object_;
    void (*call_)(void*, std::string_view);
};

// Visits the words of _terms(text) in order; a word's view is valid only
// during its visit.
void for_each_term(std::string_view text, TermVisitor visit);

}  // namespace tessholm
