/* Stand-in for the product's plug-in library: the sample bundles carry this tiny
   shared object in place of the real builds, so the installer can be built and
   tested without them. */

const char* lumbra_sample_name (void)
{
    return "Lumbra sample build";
}
