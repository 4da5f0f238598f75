#pragma once
// Linked programs kept between runs: a later start loads each one instead of compiling it, and
// the driver's compiler start is the longest thing a first frame would wait for. An entry is
// named after the driver and the sources it was made from; one that is damaged or that the
// driver refuses is made again and replaced.
#include <string>
#include <string_view>

#include "gl/Gl.h"

namespace engine::gl {

class ProgramCache {
public:
    /// Keeps programs in `folder` (made when first needed); an empty folder keeps nothing.
    explicit ProgramCache(std::string folder = {}) : m_folder(std::move(folder)) {}

    /// Fills `program` with the one linked from `sources` before; false when there is none or the
    /// driver does not take it (the program is then as it was).
    bool Load(std::string_view name, std::string_view sources, GLuint program) const;
    /// Keeps the linked `program` for the next run; a failure only costs that run's time.
    void Store(std::string_view name, std::string_view sources, GLuint program) const;

    bool Keeps() const { return !m_folder.empty(); }

private:
    std::string PathOf(std::string_view name, std::string_view sources) const;
    std::string m_folder;
};

}  // namespace engine::gl
