#pragma once

/** ORVANTH_SSE is 1 where the DSP takes its SSE paths: on a processor with SSE2, unless the build
    asks for the portable paths (CMake option ORVANTH_DSP_SSE off). Those are what a build for a
    processor without SSE runs, so a build of them here lets the tests check them on this one. */
#if defined(__SSE2__) && ! defined(ORVANTH_NO_SSE)
 #define ORVANTH_SSE 1
 #include <emmintrin.h>
#else
 #define ORVANTH_SSE 0
#endif
