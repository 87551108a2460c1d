#pragma once
// The managed runtime's C functions, each named once with its signature, in the order in which the
// engine binds them. The binding table (NatrunBinding.h), the runtime's exported declarations and
// its version script (Platform/Natrun), and the tests that compare the runtime's exports with this
// list are all generated from NATRUN_FUNCTIONS. X(result, name, (parameters)) is applied to each.
#include "Runtime/Scripting/NatrunApi.h"

#define NATRUN_FUNCTIONS(X)                                                                                            \
    /* Start-up, configuration, internal calls and runtime memory */                                                   \
    X(int, natrun_init, (const char* domainName))                                                                      \
    X(int, natrun_init_utf16, (const uint16_t* domainName))                                                            \
    X(void, natrun_shutdown, (void))                                                                                   \
    X(void, natrun_set_config_dir, (const char* folder))                                                               \
    X(void, natrun_set_data_dir, (const char* folder))                                                                 \
    X(void, natrun_set_temp_dir, (const char* folder))                                                                 \
    X(void, natrun_set_commandline_arguments, (int count, const char* const* arguments, const char* baseFolder))       \
    X(void, natrun_set_commandline_arguments_utf16,                                                                    \
      (int count, const uint16_t* const* arguments, const char* baseFolder))                                           \
    X(void, natrun_set_config_utf16, (const uint16_t* executablePath))                                                 \
    X(void, natrun_set_config, (const char* executablePath))                                                           \
    X(void, natrun_set_memory_callbacks, (const NatrunMemoryCallbacks* callbacks))                                     \
    X(const NatrunImage*, natrun_get_corlib, (void))                                                                   \
    X(void, natrun_add_internal_call, (const char* name, const void* function))                                        \
    X(const void*, natrun_resolve_icall, (const char* name))                                                           \
    X(void*, natrun_alloc, (size_t size))                                                                              \
    X(void, natrun_free, (void* pointer))                                                                              \
    /* Arrays */                                                                                                       \
    X(NatrunClass*, natrun_array_class_get, (NatrunClass * elementClass, uint32_t rank))                               \
    X(uint32_t, natrun_array_length, (NatrunArray * array))                                                            \
    X(uint32_t, natrun_array_get_byte_length, (NatrunArray * array))                                                   \
    X(NatrunArray*, natrun_array_new, (NatrunClass * elementClass, uintptr_t length))                                  \
    X(NatrunArray*, natrun_array_new_specific, (NatrunClass * arrayClass, uintptr_t length))                           \
    X(NatrunArray*, natrun_array_new_full, (NatrunClass * arrayClass, uintptr_t * lengths, intptr_t * lowerBounds))    \
    X(NatrunClass*, natrun_bounded_array_class_get, (NatrunClass * elementClass, uint32_t rank, bool bounded))         \
    X(int, natrun_array_element_size, (const NatrunClass* arrayClass))                                                 \
    /* Assemblies */                                                                                                   \
    X(const NatrunImage*, natrun_assembly_get_image, (const NatrunAssembly* assembly))                                 \
    /* Classes */                                                                                                      \
    X(void, natrun_class_for_each, (NatrunClassCallback callback, void* user))                                         \
    X(const NatrunType*, natrun_class_enum_basetype, (NatrunClass * klass))                                            \
    X(bool, natrun_class_is_generic, (const NatrunClass* klass))                                                       \
    X(bool, natrun_class_is_inflated, (const NatrunClass* klass))                                                      \
    X(bool, natrun_class_is_assignable_from, (NatrunClass * klass, NatrunClass * other))                               \
    X(bool, natrun_class_is_subclass_of, (NatrunClass * klass, NatrunClass * base, bool checkInterfaces))              \
    X(bool, natrun_class_has_parent, (NatrunClass * klass, NatrunClass * parent))                                      \
    X(NatrunClass*, natrun_class_from_natrun_type, (const NatrunType* type))                                           \
    X(NatrunClass*, natrun_class_from_name, (const NatrunImage* image, const char* nameSpace, const char* name))       \
    X(NatrunClass*, natrun_class_from_system_type, (NatrunObject * typeObject))                                        \
    X(NatrunClass*, natrun_class_get_element_class, (NatrunClass * klass))                                             \
    X(const NatrunEvent*, natrun_class_get_events, (NatrunClass * klass, void** iterator))                             \
    X(NatrunClassField*, natrun_class_get_fields, (NatrunClass * klass, void** iterator))                              \
    X(NatrunClass*, natrun_class_get_nested_types, (NatrunClass * klass, void** iterator))                             \
    X(NatrunClass*, natrun_class_get_interfaces, (NatrunClass * klass, void** iterator))                               \
    X(const NatrunProperty*, natrun_class_get_properties, (NatrunClass * klass, void** iterator))                      \
    X(const NatrunProperty*, natrun_class_get_property_from_name, (NatrunClass * klass, const char* name))             \
    X(NatrunClassField*, natrun_class_get_field_from_name, (NatrunClass * klass, const char* name))                    \
    X(const NatrunMethod*, natrun_class_get_methods, (NatrunClass * klass, void** iterator))                           \
    X(const NatrunMethod*, natrun_class_get_method_from_name,                                                          \
      (NatrunClass * klass, const char* name, int parameterCount))                                                     \
    X(const char*, natrun_class_get_name, (const NatrunClass* klass))                                                  \
    X(void, natrun_type_get_name_chunked, (const NatrunType* type, NatrunTextChunkCallback callback, void* user))      \
    X(const char*, natrun_class_get_namespace, (const NatrunClass* klass))                                             \
    X(NatrunClass*, natrun_class_get_parent, (NatrunClass * klass))                                                    \
    X(NatrunClass*, natrun_class_get_declaring_type, (NatrunClass * klass))                                            \
    X(int32_t, natrun_class_instance_size, (NatrunClass * klass))                                                      \
    X(size_t, natrun_class_num_fields, (const NatrunClass* klass))                                                     \
    X(bool, natrun_class_is_valuetype, (const NatrunClass* klass))                                                     \
    X(int32_t, natrun_class_value_size, (NatrunClass * klass, uint32_t * alignment))                                   \
    X(bool, natrun_class_is_blittable, (const NatrunClass* klass))                                                     \
    X(int, natrun_class_get_flags, (const NatrunClass* klass))                                                         \
    X(bool, natrun_class_is_abstract, (const NatrunClass* klass))                                                      \
    X(bool, natrun_class_is_interface, (const NatrunClass* klass))                                                     \
    X(int, natrun_class_array_element_size, (const NatrunClass* klass))                                                \
    X(NatrunClass*, natrun_class_from_type, (const NatrunType* type))                                                  \
    X(const NatrunType*, natrun_class_get_type, (NatrunClass * klass))                                                 \
    X(uint32_t, natrun_class_get_type_token, (NatrunClass * klass))                                                    \
    X(bool, natrun_class_has_attribute, (NatrunClass * klass, NatrunClass * attributeClass))                           \
    X(bool, natrun_class_has_references, (NatrunClass * klass))                                                        \
    X(bool, natrun_class_is_enum, (const NatrunClass* klass))                                                          \
    X(const NatrunImage*, natrun_class_get_image, (NatrunClass * klass))                                               \
    X(const char*, natrun_class_get_assemblyname, (const NatrunClass* klass))                                          \
    X(int, natrun_class_get_rank, (const NatrunClass* klass))                                                          \
    X(uint32_t, natrun_class_get_data_size, (const NatrunClass* klass))                                                \
    X(void*, natrun_class_get_static_field_data, (const NatrunClass* klass))                                           \
    X(size_t, natrun_class_get_bitmap_size, (const NatrunClass* klass))                                                \
    X(void, natrun_class_get_bitmap, (NatrunClass * klass, size_t * bitmap))                                           \
    /* Statistics */                                                                                                   \
    X(bool, natrun_stats_dump_to_file, (const char* path))                                                             \
    X(uint64_t, natrun_stats_get_value, (int statistic))                                                               \
    /* Domains */                                                                                                      \
    X(NatrunDomain*, natrun_domain_get, (void))                                                                        \
    X(const NatrunAssembly*, natrun_domain_assembly_open, (NatrunDomain * domain, const char* name))                   \
    X(const NatrunAssembly**, natrun_domain_get_assemblies, (const NatrunDomain* domain, size_t* count))               \
    /* Exceptions */                                                                                                   \
    X(void, natrun_raise_exception, (NatrunException * exception))                                                     \
    X(NatrunException*, natrun_exception_from_name_msg,                                                                \
      (const NatrunImage* image, const char* nameSpace, const char* name, const char* message))                        \
    X(NatrunException*, natrun_get_exception_argument_null, (const char* parameterName))                               \
    X(void, natrun_format_exception, (const NatrunException* exception, char* text, int capacity))                     \
    X(void, natrun_format_stack_trace, (const NatrunException* exception, char* text, int capacity))                   \
    X(void, natrun_unhandled_exception, (NatrunException * exception))                                                 \
    X(void, natrun_native_stack_trace,                                                                                 \
      (const NatrunException* exception, uintptr_t** addresses, int* count, char** imageUuid, char** imageName))       \
    /* Fields */                                                                                                       \
    X(int, natrun_field_get_flags, (NatrunClassField * field))                                                         \
    X(const char*, natrun_field_get_name, (NatrunClassField * field))                                                  \
    X(NatrunClass*, natrun_field_get_parent, (NatrunClassField * field))                                               \
    X(size_t, natrun_field_get_offset, (NatrunClassField * field))                                                     \
    X(const NatrunType*, natrun_field_get_type, (NatrunClassField * field))                                            \
    X(void, natrun_field_get_value, (NatrunObject * object, NatrunClassField * field, void* value))                    \
    X(NatrunObject*, natrun_field_get_value_object, (NatrunClassField * field, NatrunObject * object))                 \
    X(bool, natrun_field_has_attribute, (NatrunClassField * field, NatrunClass * attributeClass))                      \
    X(void, natrun_field_set_value, (NatrunObject * object, NatrunClassField * field, void* value))                    \
    X(void, natrun_field_static_get_value, (NatrunClassField * field, void* value))                                    \
    X(void, natrun_field_static_set_value, (NatrunClassField * field, void* value))                                    \
    X(void, natrun_field_set_value_object, (NatrunObject * object, NatrunClassField * field, NatrunObject * value))    \
    X(bool, natrun_field_is_literal, (NatrunClassField * field))                                                       \
    /* Garbage collector */                                                                                            \
    X(void, natrun_gc_collect, (int maxGeneration))                                                                    \
    X(int32_t, natrun_gc_collect_a_little, (void))                                                                     \
    X(void, natrun_gc_start_incremental_collection, (void))                                                            \
    X(void, natrun_gc_disable, (void))                                                                                 \
    X(void, natrun_gc_enable, (void))                                                                                  \
    X(bool, natrun_gc_is_disabled, (void))                                                                             \
    X(void, natrun_gc_set_mode, (int mode))                                                                            \
    X(int64_t, natrun_gc_get_max_time_slice_ns, (void))                                                                \
    X(void, natrun_gc_set_max_time_slice_ns, (int64_t nanoseconds))                                                    \
    X(bool, natrun_gc_is_incremental, (void))                                                                          \
    X(int64_t, natrun_gc_get_used_size, (void))                                                                        \
    X(int64_t, natrun_gc_get_heap_size, (void))                                                                        \
    X(void, natrun_gc_wbarrier_set_field, (NatrunObject * owner, void** slot, NatrunObject* value))                    \
    X(bool, natrun_gc_has_strict_wbarriers, (void))                                                                    \
    X(void, natrun_gc_set_external_allocation_tracker, (NatrunAllocationTracker tracker))                              \
    X(void, natrun_gc_set_external_wbarrier_tracker, (NatrunWriteBarrierTracker tracker))                              \
    X(void, natrun_gc_foreach_heap, (NatrunHeapChunkCallback callback, void* user))                                    \
    X(void, natrun_stop_gc_world, (void))                                                                              \
    X(void, natrun_start_gc_world, (void))                                                                             \
    X(void*, natrun_gc_alloc_fixed, (size_t size))                                                                     \
    X(void, natrun_gc_free_fixed, (void* block))                                                                       \
    /* Garbage-collector handles */                                                                                    \
    X(uint32_t, natrun_gchandle_new, (NatrunObject * object, bool pinned))                                             \
    X(uint32_t, natrun_gchandle_new_weakref, (NatrunObject * object, bool trackResurrection))                          \
    X(NatrunObject*, natrun_gchandle_get_target, (uint32_t handle))                                                    \
    X(void, natrun_gchandle_free, (uint32_t handle))                                                                   \
    X(void, natrun_gchandle_foreach_get_target, (NatrunObjectCallback callback, void* user))                           \
    /* Object layout */                                                                                                \
    X(int, natrun_object_header_size, (void))                                                                          \
    X(int, natrun_array_object_header_size, (void))                                                                    \
    X(int, natrun_offset_of_array_length_in_array_object_header, (void))                                               \
    X(int, natrun_offset_of_array_bounds_in_array_object_header, (void))                                               \
    X(int, natrun_allocation_granularity, (void))                                                                      \
    /* Liveness calculation */                                                                                         \
    X(void*, natrun_oxlen_liveness_allocate_struct,                                                                    \
      (NatrunClass * filterClass, int initialObjectCount, NatrunLivenessRegisterCallback registerObjects, void* user,  \
       NatrunLivenessReallocateCallback reallocate))                                                                   \
    X(void, natrun_oxlen_liveness_calculation_from_root, (NatrunObject * root, void* state))                           \
    X(void, natrun_oxlen_liveness_calculation_from_statics, (void* state))                                             \
    X(void, natrun_oxlen_liveness_finalize, (void* state))                                                             \
    X(void, natrun_oxlen_liveness_free_struct, (void* state))                                                          \
    /* Methods */                                                                                                      \
    X(const NatrunType*, natrun_method_get_return_type, (const NatrunMethod* method))                                  \
    X(NatrunClass*, natrun_method_get_declaring_type, (const NatrunMethod* method))                                    \
    X(const char*, natrun_method_get_name, (const NatrunMethod* method))                                               \
    X(const NatrunMethod*, natrun_method_get_from_reflection, (const NatrunObject* methodObject))                      \
    X(NatrunObject*, natrun_method_get_object, (const NatrunMethod* method, NatrunClass* reflectedClass))              \
    X(bool, natrun_method_is_generic, (const NatrunMethod* method))                                                    \
    X(bool, natrun_method_is_inflated, (const NatrunMethod* method))                                                   \
    X(bool, natrun_method_is_instance, (const NatrunMethod* method))                                                   \
    X(uint32_t, natrun_method_get_param_count, (const NatrunMethod* method))                                           \
    X(const NatrunType*, natrun_method_get_param, (const NatrunMethod* method, uint32_t index))                        \
    X(NatrunClass*, natrun_method_get_class, (const NatrunMethod* method))                                             \
    X(bool, natrun_method_has_attribute, (const NatrunMethod* method, NatrunClass* attributeClass))                    \
    X(uint32_t, natrun_method_get_flags, (const NatrunMethod* method, uint32_t* implementationFlags))                  \
    X(uint32_t, natrun_method_get_token, (const NatrunMethod* method))                                                 \
    X(const char*, natrun_method_get_param_name, (const NatrunMethod* method, uint32_t index))                         \
    /* Profiling events */                                                                                             \
    X(void, natrun_profiler_install, (NatrunProfiler * profiler, NatrunProfileShutdownCallback shutdown))              \
    X(void, natrun_profiler_set_events, (int events))                                                                  \
    X(void, natrun_profiler_install_enter_leave,                                                                       \
      (NatrunProfileMethodCallback enter, NatrunProfileMethodCallback leave))                                          \
    X(void, natrun_profiler_install_allocation, (NatrunProfileAllocationCallback callback))                            \
    X(void, natrun_profiler_install_gc,                                                                                \
      (NatrunProfileCollectionCallback collection, NatrunProfileHeapResizeCallback heapResize))                        \
    X(void, natrun_profiler_install_fileio, (NatrunProfileFileIoCallback callback))                                    \
    X(void, natrun_profiler_install_thread, (NatrunProfileThreadCallback start, NatrunProfileThreadCallback end))      \
    /* Properties */                                                                                                   \
    X(uint32_t, natrun_property_get_flags, (const NatrunProperty* property))                                           \
    X(const NatrunMethod*, natrun_property_get_get_method, (const NatrunProperty* property))                           \
    X(const NatrunMethod*, natrun_property_get_set_method, (const NatrunProperty* property))                           \
    X(const char*, natrun_property_get_name, (const NatrunProperty* property))                                         \
    X(NatrunClass*, natrun_property_get_parent, (const NatrunProperty* property))                                      \
    /* Objects and boxing */                                                                                           \
    X(NatrunClass*, natrun_object_get_class, (NatrunObject * object))                                                  \
    X(uint32_t, natrun_object_get_size, (NatrunObject * object))                                                       \
    X(const NatrunMethod*, natrun_object_get_virtual_method, (NatrunObject * object, const NatrunMethod* method))      \
    X(NatrunObject*, natrun_object_new, (const NatrunClass* klass))                                                    \
    X(void*, natrun_object_unbox, (NatrunObject * object))                                                             \
    X(NatrunObject*, natrun_value_box, (NatrunClass * klass, void* data))                                              \
    /* Monitors */                                                                                                     \
    X(void, natrun_monitor_enter, (NatrunObject * object))                                                             \
    X(bool, natrun_monitor_try_enter, (NatrunObject * object, uint32_t timeoutMs))                                     \
    X(void, natrun_monitor_exit, (NatrunObject * object))                                                              \
    X(void, natrun_monitor_pulse, (NatrunObject * object))                                                             \
    X(void, natrun_monitor_pulse_all, (NatrunObject * object))                                                         \
    X(void, natrun_monitor_wait, (NatrunObject * object))                                                              \
    X(bool, natrun_monitor_try_wait, (NatrunObject * object, uint32_t timeoutMs))                                      \
    /* Invocation and initialisation */                                                                                \
    X(NatrunObject*, natrun_runtime_invoke,                                                                            \
      (const NatrunMethod* method, void* object, void** arguments, NatrunException** exception))                       \
    X(NatrunObject*, natrun_runtime_invoke_convert_args,                                                               \
      (const NatrunMethod* method, void* object, NatrunObject** arguments, int count, NatrunException** exception))    \
    X(void, natrun_runtime_class_init, (NatrunClass * klass))                                                          \
    X(void, natrun_runtime_object_init, (NatrunObject * object))                                                       \
    X(void, natrun_runtime_object_init_exception, (NatrunObject * object, NatrunException * *exception))               \
    X(void, natrun_runtime_unhandled_exception_policy_set, (int policy))                                               \
    /* Strings */                                                                                                      \
    X(int32_t, natrun_string_length, (NatrunString * string))                                                          \
    X(uint16_t*, natrun_string_chars, (NatrunString * string))                                                         \
    X(NatrunString*, natrun_string_new, (const char* utf8))                                                            \
    X(NatrunString*, natrun_string_new_len, (const char* utf8, uint32_t length))                                       \
    X(NatrunString*, natrun_string_new_utf16, (const uint16_t* text, int32_t length))                                  \
    X(NatrunString*, natrun_string_new_wrapper, (const char* utf8))                                                    \
    X(NatrunString*, natrun_string_intern, (NatrunString * string))                                                    \
    X(NatrunString*, natrun_string_is_interned, (NatrunString * string))                                               \
    /* Threads and stack walking */                                                                                    \
    X(NatrunThread*, natrun_thread_current, (void))                                                                    \
    X(NatrunThread*, natrun_thread_attach, (NatrunDomain * domain))                                                    \
    X(void, natrun_thread_detach, (NatrunThread * thread))                                                             \
    X(NatrunThread**, natrun_thread_get_all_attached_threads, (size_t * count))                                        \
    X(bool, natrun_is_vm_thread, (NatrunThread * thread))                                                              \
    X(void, natrun_current_thread_walk_frame_stack, (NatrunFrameWalkCallback callback, void* user))                    \
    X(void, natrun_thread_walk_frame_stack, (NatrunThread * thread, NatrunFrameWalkCallback callback, void* user))     \
    X(bool, natrun_current_thread_get_top_frame, (NatrunStackFrameInfo * frame))                                       \
    X(bool, natrun_thread_get_top_frame, (NatrunThread * thread, NatrunStackFrameInfo * frame))                        \
    X(bool, natrun_current_thread_get_frame_at, (int32_t offset, NatrunStackFrameInfo * frame))                        \
    X(bool, natrun_thread_get_frame_at, (NatrunThread * thread, int32_t offset, NatrunStackFrameInfo * frame))         \
    X(int32_t, natrun_current_thread_get_stack_depth, (void))                                                          \
    X(int32_t, natrun_thread_get_stack_depth, (NatrunThread * thread))                                                 \
    X(void, natrun_override_stack_backtrace, (NatrunBacktraceCallback callback))                                       \
    /* Types */                                                                                                        \
    X(NatrunObject*, natrun_type_get_object, (const NatrunType* type))                                                 \
    X(int, natrun_type_get_type, (const NatrunType* type))                                                             \
    X(NatrunClass*, natrun_type_get_class_or_element_class, (const NatrunType* type))                                  \
    X(char*, natrun_type_get_name, (const NatrunType* type))                                                           \
    X(bool, natrun_type_is_byref, (const NatrunType* type))                                                            \
    X(uint32_t, natrun_type_get_attrs, (const NatrunType* type))                                                       \
    X(bool, natrun_type_equals, (const NatrunType* type, const NatrunType* other))                                     \
    X(char*, natrun_type_get_assembly_qualified_name, (const NatrunType* type))                                        \
    X(char*, natrun_type_get_reflection_name, (const NatrunType* type))                                                \
    X(bool, natrun_type_is_static, (const NatrunType* type))                                                           \
    X(bool, natrun_type_is_pointer_type, (const NatrunType* type))                                                     \
    /* Images */                                                                                                       \
    X(const NatrunAssembly*, natrun_image_get_assembly, (const NatrunImage* image))                                    \
    X(const char*, natrun_image_get_name, (const NatrunImage* image))                                                  \
    X(const char*, natrun_image_get_filename, (const NatrunImage* image))                                              \
    X(const NatrunMethod*, natrun_image_get_entry_point, (const NatrunImage* image))                                   \
    X(size_t, natrun_image_get_class_count, (const NatrunImage* image))                                                \
    X(const NatrunClass*, natrun_image_get_class, (const NatrunImage* image, size_t index))                            \
    /* Memory snapshots */                                                                                             \
    X(NatrunManagedMemorySnapshot*, natrun_capture_memory_snapshot, (void))                                            \
    X(void, natrun_free_captured_memory_snapshot, (NatrunManagedMemorySnapshot * snapshot))                            \
    /* Plug-in lookup and runtime log */                                                                               \
    X(void, natrun_set_find_plugin_callback, (NatrunFindPluginCallback callback))                                      \
    X(void, natrun_register_log_callback, (NatrunLogCallback callback))                                                \
    /* Debugger */                                                                                                     \
    X(void, natrun_debugger_set_agent_options, (const char* options))                                                  \
    X(bool, natrun_is_debugger_attached, (void))                                                                       \
    X(void, natrun_register_debugger_agent_transport, (NatrunDebuggerTransport * transport))                           \
    X(bool, natrun_debug_get_method_info, (const NatrunMethod* method, NatrunMethodDebugInfo* info))                   \
    /* TLS interface */                                                                                                \
    X(void, natrun_oxlen_install_oxlentls_interface, (const void* tlsInterface))                                       \
    /* Custom attributes */                                                                                            \
    X(NatrunCustomAttrInfo*, natrun_custom_attrs_from_class, (NatrunClass * klass))                                    \
    X(NatrunCustomAttrInfo*, natrun_custom_attrs_from_method, (const NatrunMethod* method))                            \
    X(NatrunCustomAttrInfo*, natrun_custom_attrs_from_field, (NatrunClassField * field))                               \
    X(NatrunObject*, natrun_custom_attrs_get_attr, (NatrunCustomAttrInfo * info, NatrunClass * attributeClass))        \
    X(bool, natrun_custom_attrs_has_attr, (NatrunCustomAttrInfo * info, NatrunClass * attributeClass))                 \
    X(NatrunArray*, natrun_custom_attrs_construct, (NatrunCustomAttrInfo * info, NatrunException * *exception))        \
    X(void, natrun_custom_attrs_free, (NatrunCustomAttrInfo * info))                                                   \
    /* Class user data */                                                                                              \
    X(void, natrun_class_set_userdata, (NatrunClass * klass, void* data))                                              \
    X(int, natrun_class_get_userdata_offset, (void))                                                                   \
    /* Thread affinity */                                                                                              \
    X(void, natrun_set_default_thread_affinity, (int64_t affinityMask))
