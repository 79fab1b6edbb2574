#pragma once
// What the plug-in's shared object exports by name. Everything else in the
// library modules is built with hidden visibility.

#define LIBRARY_API __attribute__((visibility("default")))
