/* A dynamic library for the platform library's loader tests: one function with a known result. */
int platkit_test_library_answer(void)
{
    return 7;
}
