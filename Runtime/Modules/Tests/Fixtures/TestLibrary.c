/* A dynamic library for the loader tests: one exported function with a known result. */
int oxlen_test_library_answer(void)
{
    return 42;
}
