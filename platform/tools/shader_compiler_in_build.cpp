// Linked into the test and benchmark programs, which lie elsewhere in the
// build tree than the shader compiler: before main, it names the compiler
// of their build through ORVALE_SHADER_COMPILER, unless the environment
// names one already (a stand-in, or another build's).
#include <stdlib.h>

__attribute__((constructor)) static void nameTheBuiltShaderCompiler()
{
    ::setenv("ORVALE_SHADER_COMPILER", ORVALE_BUILT_SHADER_COMPILER, 0);
}
