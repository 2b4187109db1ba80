#include "rtfupr.h"

namespace richtext::rtf {

void beginUpr(State &st)
{
    st.outer = st.dest;
    st.dest = Dest::Upr;
}

void beginUd(State &st)
{
    if (st.dest == Dest::Upr)
        st.dest = st.outer;
}

} // namespace richtext::rtf
