#pragma once
// The engine's own interface to the managed runtime: every engine system calls these instead of the
// runtime's functions, so that all knowledge of the runtime sits here. Most forward to one bound
// function; functions that return a managed reference store it through the collector's write
// barrier. They run on any thread attached to the runtime; the runtime does its own locking.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Object layout.
int scripting_object_header_size();
int scripting_array_object_header_size();
int scripting_array_length_offset_in_array_object_header();
int scripting_array_bounds_offset_in_array_object_header();
int scripting_object_allocation_granularity();

// Classes.
ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type);
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr typeObject);
ScriptingSystemTypeObjectPtr scripting_class_get_object(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass);
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_element_class(ScriptingClassPtr klass);
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass);
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool scripting_class_is_valuetype(ScriptingClassPtr klass);
bool scripting_class_is_blittable(ScriptingClassPtr klass);
bool scripting_class_is_enum(ScriptingClassPtr klass);
bool scripting_class_is_abstract(ScriptingClassPtr klass);
bool scripting_class_is_interface(ScriptingClassPtr klass);
bool scripting_class_is_generic(ScriptingClassPtr klass);
bool scripting_class_is_inflated(ScriptingClassPtr klass);
// Always false on this runtime.
bool scripting_class_is_open_constructed_type(ScriptingClassPtr klass);
bool scripting_class_has_failure(ScriptingClassPtr klass);
int32_t scripting_class_instance_size(ScriptingClassPtr klass);
uint32_t scripting_class_get_data_size(ScriptingClassPtr klass);
int scripting_class_array_element_size(ScriptingClassPtr klass);
int scripting_class_get_rank(ScriptingClassPtr klass);
int scripting_class_get_flags(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass);
bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods);
ScriptingMethodPtr scripting_class_get_methods_iter(ScriptingClassPtr klass, void** iterator);
void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
ScriptingFieldPtr scripting_class_iterate_fields(ScriptingClassPtr klass, void** iterator);
void scripting_class_get_nested_types(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& classes);
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount);
// The first method of the name taken by the search: the class's own methods in the runtime's order,
// then (unless the filter has bit 8) its parent's by name and count only. An argument count of -1
// takes any.
ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argumentCount,
                                                               ScriptingMethodFiltering::MethodSearchFilter filter,
                                                               const ScriptingTypePtr* argumentTypes);
void scripting_class_for_each(void (*callback)(ScriptingClassPtr klass, void* user), void* user);
// Stores the engine type in the class's user-data slot (read back at g_NatrunClassUserDataOffset).
void scripting_class_set_oxlenclassinformation(ScriptingClassPtr klass, const void* type);
size_t scripting_type_object_get_blittable_struct_sizeof(ScriptingSystemTypeObjectPtr typeObject);

// Methods.
const char* scripting_method_get_name(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method);
int scripting_method_get_argument_count(ScriptingMethodPtr method);
ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index);
ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
bool scripting_method_is_instance(ScriptingMethodPtr method);
ScriptingMethodPtr scripting_method_get_from_reflection(ScriptingObjectPtr methodObject);
ScriptingMethodPtr scripting_produce_method_from_backend(ScriptingMethodPtr method);

// Objects and boxing.
ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* value);
void* scripting_object_unbox(ScriptingObjectPtr object);
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method);
uint32_t scripting_object_get_size(ScriptingObjectPtr object);
ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object);
// Stores a managed reference into memory the collector scans (a field of `owner`, an array element,
// a native record's member) through the runtime's write barrier; `owner` may be null.
void scripting_gc_wbarrier_set_field(ScriptingObjectPtr owner, void** slot, ScriptingObjectPtr value);

// Fields.
const char* scripting_field_get_name(ScriptingFieldPtr field);
int scripting_field_get_flags(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
size_t scripting_field_get_offset(ScriptingFieldPtr field);
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field);
bool scripting_field_is_literal(ScriptingFieldPtr field);
void scripting_field_get_value(ScriptingObjectPtr object, ScriptingFieldPtr field, void* destination);
bool scripting_field_has_attribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// Reads the field handle from byte 24 of a managed reflection field object; no runtime call.
ScriptingFieldPtr scripting_field_from_reflectionfieldinstance(ScriptingObjectPtr fieldObject);

// Types.
int scripting_type_get_type(ScriptingTypePtr type);
ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type);
bool scripting_type_is_byref(ScriptingTypePtr type);
bool scripting_type_is_static(ScriptingTypePtr type);
bool scripting_type_is_pointer_type(ScriptingTypePtr type);
// A by-reference parameter whose attributes have the In (0x1) or the Out (0x2) bit.
bool scripting_type_is_in(ScriptingTypePtr type);
bool scripting_type_is_out(ScriptingTypePtr type);
// Allocated by the runtime: the caller releases it with natrun_free.
char* scripting_type_get_name(ScriptingTypePtr type);
void scripting_type_get_name_chunked(ScriptingTypePtr type, void (*callback)(const char* chunk, void* user),
                                     void* user);
core::string scripting_type_get_assembly_qualified_name(ScriptingTypePtr type);

// Images, domain and threads.
ScriptingImagePtr scripting_get_corlib();
const char* scripting_image_get_name(ScriptingImagePtr image);
size_t scripting_image_get_class_count(ScriptingImagePtr image);
ScriptingClassPtr scripting_image_get_class(ScriptingImagePtr image, size_t index);
ScriptingDomainPtr scripting_domain_get();
ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain);
void scripting_thread_detach(ScriptingThreadPtr thread);
bool scripting_thread_is_attached();

// Strings.
ScriptingStringPtr scripting_string_new(const char* utf8);
ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length);
const uint16_t* scripting_string_chars(ScriptingStringPtr string);
int scripting_string_length(ScriptingStringPtr string);
// UTF-8 under kMemTempAlloc; empty for a null string. Up to 499 code units need no heap buffer.
core::string scripting_cpp_string_for(ScriptingStringPtr string);

// Arrays.
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int elementSize, uintptr_t length);
ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, int elementSize, uintptr_t length0,
                                         uintptr_t length1);
ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, int elementSize, uintptr_t length0,
                                         uintptr_t length1, uintptr_t length2);
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank);
// The array must not be null.
uint32_t scripting_array_length(ScriptingArrayPtr array);
uint32_t scripting_array_length_safe(ScriptingArrayPtr array);
int scripting_array_element_size(ScriptingClassPtr arrayClass);
// The array's address plus 32 plus index times element size; no bounds check.
void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize);
// The rank-2 array of the element class: the array class of rank 2, then natrun_array_new_full.
ScriptingArrayPtr natrun_array_new_2d(uintptr_t length0, uintptr_t length1, ScriptingClassPtr elementClass);

namespace Scripting
{
void* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array);
void* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index);
ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index);
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
void* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index);
void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value);

// The core library's List`1.
bool IsSystemCollectionsGenericList(ScriptingClassPtr klass);
// The backing array field (at byte 16) of a List`1 class; null for any other class.
ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass);
core::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field);
} // namespace Scripting

// Garbage collector and its handles.
void scripting_gc_collect_unsafe(int generation);
// Always 0: this collector has one generation.
int scripting_gc_maxgeneration();
int scripting_gc_collect_a_little();
void scripting_gc_start_incremental_collection();
void scripting_gc_set_mode(int mode);
bool scripting_gc_is_incremental();
void scripting_gc_set_max_time_slice_ns(uint64_t nanoseconds);
uint64_t scripting_gc_get_max_time_slice_ns();
int64_t scripting_gc_get_used_size();
int64_t scripting_gc_get_heap_size();
// Stopping the world holds the collector's lock until the world starts again.
void scripting_gc_stop_world();
void scripting_gc_start_world();
void scripting_gc_heap_foreach(NatrunHeapChunkCallback callback, void* user);
void scripting_gchandle_foreach_get_target(void (*callback)(ScriptingObjectPtr object, void* user), void* user);
uint64_t scripting_gchandle_new(ScriptingObjectPtr object, bool pinned);
uint64_t scripting_gchandle_new_weakref(ScriptingObjectPtr object, bool trackResurrection);
void scripting_gchandle_free(uint64_t handle);
// Whether the calling thread is inside one of the calls above that hold the collector's lock:
// managed code must not run there.
bool scripting_gc_lock_held_by_current_thread();

// Internal calls: every registration is reported to the callbacks registered so far, in their order,
// before the runtime learns the name.
typedef void (*ScriptingICallRegistrationCallback)(const char* name, const void* function);
void scripting_add_internal_call(const char* name, const void* function);
void scripting_add_icall_registration_callback(ScriptingICallRegistrationCallback callback);

// UTF-16 to UTF-8 of an internal call's string argument (see ICallString).
core::string scripting_icall_string_to_utf8(ScriptingStringPtr string);

// Assemblies of the domain, in the runtime's order (valid until the next one is opened).
const NatrunAssembly** scripting_domain_get_assemblies(ScriptingDomainPtr domain, size_t* count);
ScriptingImagePtr scripting_assembly_get_image(const NatrunAssembly* assembly);
// False for a method without debug information.
bool scripting_debug_get_method_info(ScriptingMethodPtr method, NatrunMethodDebugInfo* info);

// Profiler hooks of the runtime.
void scripting_profiler_install(NatrunProfiler* profiler, NatrunProfileShutdownCallback shutdown);
void scripting_profiler_install_enter_leave(NatrunProfileMethodCallback enter, NatrunProfileMethodCallback leave);
void scripting_profiler_install_allocation(NatrunProfileAllocationCallback callback);
void scripting_profiler_install_gc(NatrunProfileCollectionCallback collection,
                                   NatrunProfileHeapResizeCallback heapResize);
void scripting_profiler_install_thread(NatrunProfileThreadCallback start, NatrunProfileThreadCallback end);
void scripting_profiler_set_events(int events);

class Object;
class ScriptingExceptionPtr;
struct ScriptingArguments;

// The class of the assembly (a file name such as "OxlenEngine.CoreModule.dll") as the managed-code
// manager finds it; null without the manager.
ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name);
// Calls the method with the arguments' pointers, or, converting, with them read as objects. A
// thrown managed exception lands in the slot; nothing is raised here.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, void* object, ScriptingArguments& arguments,
                                           ScriptingExceptionPtr* exception, bool convertArguments);
// The object is returned even when its default constructor threw into the slot.
ScriptingObjectPtr scripting_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                       ScriptingExceptionPtr* exception);
// A new wrapper connected to the native object.
ScriptingObjectPtr scripting_oxlen_engine_object_new(ScriptingClassPtr klass, Object* object);
// Connected before the constructor runs, so the constructor already sees its native object.
ScriptingObjectPtr scripting_oxlen_engine_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                                    Object* object,
                                                                                    ScriptingExceptionPtr* exception);
