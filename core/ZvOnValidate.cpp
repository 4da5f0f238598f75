/*
 * Answers true once per raised m_validate; setting the flag again allows another set-up.
 */
#include "core/ZvOnValidate.h"

bool ZvOnValidate::OnValidate() {
    if (!m_validate) return false;
    m_validate = false;
    return true;
}
