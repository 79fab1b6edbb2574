#pragma once
// The C interface of the recorded-television converter library, a plug-in
// loaded at run time: the library exports a factory and a release function;
// the converter object is a table of operations behind an opaque state.
// Paths cross the interface as UTF-8.

#ifdef __cplusplus
extern "C" {
#endif

// Called while converting with the completed percentage; a nonzero answer cancels.
typedef int (*TvConverterProgress)(void* context, int percent);

typedef struct TvConverter TvConverter;

typedef struct TvConverterOps {
  // 1 when every output was written; the outputs of a failed or cancelled
  // conversion are removed.
  int (*Convert)(TvConverter* self, const char* sourcePath, TvConverterProgress progress, void* context);
  // The index-th output file of the last conversion; null past the end. Valid
  // until the next conversion or the release.
  const char* (*GetOutput)(TvConverter* self, unsigned index);
  unsigned (*GetOutputCount)(TvConverter* self);
} TvConverterOps;

struct TvConverter {
  const TvConverterOps* ops;
};

// Factory: (0, the host's conversion setting, 0); null when refused.
typedef TvConverter* (*TvConverterCreateFn)(int reserved0, int setting, int reserved1);
typedef void (*TvConverterReleaseFn)(TvConverter* converter);

#define TV_CONVERTER_CREATE_EXPORT "CreateWTVConverterExport"
#define TV_CONVERTER_RELEASE_EXPORT "ReleaseWTVConverterExport"
#define TV_CONVERTER_LIBRARY_NAME "Velmistra.so"

#ifdef __cplusplus
}
#endif
