// The validator of a chart scale field: numbers only, shown with the locale's
// decimal separator, six decimals at most and no trailing zeros. A field that
// holds no finite number keeps its member's value, says so through
// Rejected(), and does not stop the window's other controls from transferring
// theirs.
#pragma once

#include <wx/valnum.h>

#include <cmath>

class ScaleValidator : public wxFloatingPointValidator<double> {
public:
    explicit ScaleValidator(double* value)
        : wxFloatingPointValidator<double>(6, value, wxNUM_VAL_NO_TRAILING_ZEROES)
    {
    }

    wxObject* Clone() const override { return new ScaleValidator(*this); }

    bool TransferFromWindow() override
    {
        m_rejected = false;
        if (!m_value)
            return true;
        const double kept = *m_value;
        if (!wxFloatingPointValidator<double>::TransferFromWindow() || !std::isfinite(*m_value)) {
            *m_value = kept;
            m_rejected = true;
        }
        return true;
    }

    // The last transfer from the field found no finite number in it.
    bool Rejected() const { return m_rejected; }

private:
    bool m_rejected = false;
};
