#include "host/utc_time.h"

namespace host {

void utc_of(std::time_t time, std::tm& utc) {
#ifdef _WIN32
    gmtime_s(&utc, &time);
#else
    gmtime_r(&time, &utc);
#endif
}

std::time_t time_of_utc(std::tm& utc) {
#ifdef _WIN32
    return _mkgmtime(&utc);
#else
    return timegm(&utc);
#endif
}

}  // namespace host
